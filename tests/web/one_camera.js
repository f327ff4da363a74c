/// One camera: each cause, a pass, and what the keyboard does.

import assert from "node:assert/strict";
import { audit } from "./audit.js";
import { causes } from "./page/texts/causes.js";
import { RIGHT, WRONG, expectText, fillOne, focused, ports, sent, testAt, testOne, text } from "./stage.js";

const test = testAt("#one");

/** @type {[number, string, string, string, string?][]} code, camera, password, field that the link leads to, cause */
const CAUSES = [
  [462, "refused", RIGHT, "address"],
  [463, "silent", RIGHT, "address"],
  [464, "works", WRONG, "password"],
  [465, "noStream", RIGHT, "channel"],
  [466, "noVideo", RIGHT, "codec"],
  [467, "busy", RIGHT, ""],
  [468, "odd", RIGHT, "", "notUnderstood"],
];

test("each cause of a failed test has its text, and leads to a field", async (page, _calls, t) => {
  await audit(page, "One camera, empty");
  await page.fill("#one-address", "");
  await page.click("#one-test");
  await audit(page, "One camera with a mistake");
  for (const [code, camera, password, field, cause = ""] of CAUSES)
    await t.test(`${code}`, async () => {
      await testOne(page, { port: ports[camera], password });
      const { heading, happened, first } = causes.named[cause] ?? causes.test[code];
      assert.equal(await text(page, "one-result-title"), heading);
      assert.equal(await text(page, "one-result-text"), happened);
      assert.equal(await text(page, "one-result-first"), `First: ${first}`);
      assert.equal(await text(page, "one-result-code"), `code ${code}`);
      await expectText(page, "status", `Failed: ${heading.charAt(0).toLowerCase()}${heading.slice(1)}`);
      assert.equal(await page.inputValue("#one-password"), password, "stays");
      assert.equal(await page.locator("#one-result-link").isVisible(), field !== "");
      if (field) await page.click("#one-result-link");
      if (field) assert.equal(await focused(page), `one-${field}`);
      assert.equal(await page.locator("[aria-invalid]").count(), 0, "the field may be right");
    });
  await audit(page, "One camera, failed");
  await page.fill("#one-model", "simcam");
  await audit(page, "One camera, choosing a model");
});

/** What has changed when a camera that passed is asked what it can do: code, camera, password, cause. */
const TURNS = [
  [457, "brokenOnvif", RIGHT, "notUnderstood"],
  [458, "refused", RIGHT],
  [460, "withoutOnvif", RIGHT, "noService"],
  [461, "onvif", WRONG],
];

test("each cause of missing capabilities is a note, and the test has passed all the same", async (page, _calls, t) => {
  for (const [code, camera, camPass, cause = ""] of TURNS)
    await t.test(`${code}`, async () => {
      await page.route("**/CamCapRemote", (route) => {
        const parameters = { ...route.request().postDataJSON(), camPort: ports[camera], camPass };
        return route.continue({ postData: JSON.stringify(parameters) });
      });
      await testOne(page, { port: ports.onvif, model: "ONVIF" });
      await page.unroute("**/CamCapRemote");
      const { heading, happened, first } = causes.named[cause] ?? causes.capability[code];
      assert.equal(await text(page, "one-result-title"), "Camera works");
      const words = `${heading}. ${happened} ${first} The table has the values of the model list. (code ${code})`;
      assert.equal(await text(page, "one-result-notes"), words);
      await expectText(page, "one-capabilities", "from the model list");
    });
});

const RESULT = "Result of the earlier values";
const SAVED = "Saves the values that were tested, not those in the fields now";
const PICTURE = "Picture of the earlier camera";
/** What is typed, and the marks that appear. */
const MARKS = [
  ["#one-user", "other", RESULT, SAVED, "Picture of the earlier values", "Of the earlier values"],
  ["#one-port", "81", RESULT, SAVED, PICTURE, "Of the earlier camera"],
  ["#one-address", "127.0.0.2", RESULT, SAVED, PICTURE, "Of the earlier camera"],
];

test("a camera that works shows its picture and what it says of itself", async (page, calls) => {
  await fillOne(page, { port: ports.onvif, model: "ONVIF" });
  calls.length = 0;
  await testOne(page);
  assert.equal(calls.map(({ method }) => method).join(), "CameraTest,GetSnapshot,CamCapRemote");
  assert.equal(await text(page, "one-result-title"), "Camera works");
  assert.equal(await text(page, "one-picture-text"), "640 × 480");
  assert.ok(await page.locator("#one-picture-image").isVisible());
  await expectText(page, "one-capabilities", `Capabilities, from the camera at 127.0.0.1:${ports.onvif}`);
  const offered = "#one-channels option, #one-codec option:not([value='']), #one-stream option:not([value=''])";
  const values = await page.locator(offered).evaluateAll((options) => options.map(({ value }) => value));
  assert.deepEqual(values, ["1", "H.264", "RTSP"], "what it named can be chosen");
  await audit(page, "One camera, passed", "one-camera");
  for (const [field, value, ...marks] of MARKS) {
    const before = await page.inputValue(field);
    await page.fill(field, value);
    assert.deepEqual(await page.locator(".earlier:visible").allInnerTexts(), marks, field);
    if (field === "#one-port") await audit(page, "One camera, other values", "other-values");
    await page.fill(field, before);
    assert.equal(await page.locator(".earlier:visible").count(), 0, "it is that camera again");
  }
});

test("what a camera says late goes to no other model", async (page) => {
  const other = { port: ports.onvif, model: "Any camera (stream path)" };
  await page.route("**/CamCapRemote", async (route) => {
    await fillOne(page, other);
    await route.continue();
  });
  const offered = () => page.locator("#one-codec").innerHTML();
  await fillOne(page, other);
  const before = await offered();
  await testOne(page, { port: ports.onvif, model: "ONVIF" });
  assert.equal(await text(page, "one-capabilities-earlier"), "Of the earlier values");
  assert.equal(await offered(), before);
});

test("a login in the path goes into user and password", async (page) => {
  await fillOne(page, { model: "Any camera (stream path)", user: "", password: "" });
  assert.ok(await page.locator("#one-codec option[value='H.265']").count(), "though no document names it");
  await page.fill("#one-path", `/user=admin&password=${RIGHT}&channel=1`);
  await page.press("#one-path", "Tab");
  assert.equal(await page.inputValue("#one-path"), "/channel=1");
  assert.equal(await page.inputValue("#one-user"), "admin");
  assert.equal(await page.inputValue("#one-password"), RIGHT);
  await page.getByRole("button", { name: "Show password", exact: true }).click();
  await page.getByRole("button", { name: "Hide password", exact: true }).click();
  await page.fill("#one-path", `/user=admin&password=${RIGHT}`);
  await page.evaluate(() => window.dispatchEvent(new Event("pagehide")));
  assert.equal(await page.inputValue("#one-path"), "/", "is forgotten with the others");
});

test("a whole stream address is spread over the fields, and its picture measured", async (page) => {
  await page.fill("#one-address", `rtsp://admin:${RIGHT}@127.0.0.1:${ports.works}/stream1`);
  await page.press("#one-address", "Tab");
  await expectText(page, "one-capabilities", "of Any camera (stream path)");
  const inputs = page.locator("#one-form input:not([type=checkbox])");
  const values = await inputs.evaluateAll((all) => all.map((one) => one.value).join("|"));
  assert.equal(values, `127.0.0.1|${ports.works}|Any camera (stream path)|admin|${RIGHT}||/stream1`);
  await testOne(page);
  assert.equal(await text(page, "one-result-notes"), "Size of the stream: 640 × 480");
});

test("a sub stream is tested and pictured at its own path", async (page, calls) => {
  await fillOne(page, { port: ports.works, model: "Acme Cube-2" });
  await page.click("#one-summary");
  await page.selectOption("#one-which", "sub");
  await expectText(page, "one-summary", "Stream: Sub, channel 1, Any");
  await testOne(page);
  assert.equal(await text(page, "one-result-text"), "The recorder logged in and found video in the sub stream.");
  assert.equal(await text(page, "one-result-notes"), "Size of the stream: 640 × 480");
  assert.equal(await text(page, "one-picture-text"), "640 × 480");
  const [asked] = sent(calls, "CameraTest");
  assert.deepEqual([asked.camModel, asked.camSourcePath], ["User ", `rtsp://127.0.0.1:${ports.works}/stream1`]);
  await page.selectOption("#one-which", "main");
  await testOne(page);
  assert.equal(await text(page, "one-result-code"), "code 465", "that of the main stream");
  assert.equal(sent(calls, "CameraTest")[1].camModel, "Acme Cube-2");
});

test("what was tested is saved under a name, and a second time only if somebody wants it", async (page) => {
  await fillOne(page, { port: ports.works, model: "Acme Cube-2" });
  await page.click("#one-summary");
  await page.selectOption("#one-which", "sub");
  await testOne(page);
  await audit(page, "One camera, to be saved", "one-save");
  assert.equal(await page.inputValue("#one-save-name"), `127.0.0.1:${ports.works}`);
  await page.fill("#one-save-name", " ");
  await page.click("#one-save-go");
  await expectText(page, "one-save-mistake", "Type a name.");
  await page.fill("#one-save-name", "Cube");
  await page.fill("#one-port", "81");
  await expectText(page, "one-save-earlier", "Saves the values that were tested");
  await page.click("#one-save-go");
  await expectText(page, "one-saved", "Saved as Cube");
  assert.equal(await focused(page), "one-saved-open");
  const hash = await page.getAttribute("#one-saved-open", "href");
  const answer = await page.request.get(new URL(`recorder/1/cameras/${hash.split("/")[1]}`, page.url()).href);
  const { port, model, streams, facts, hasPassword } = (await answer.json()).data;
  const sub = streams.find(({ name }) => name === "sub").address;
  const size = facts.map(({ stream, name, value }) => [stream, name, value].join(" ")).join();
  assert.deepEqual([port, model, sub, size, hasPassword], [
    ports.works,
    "Cube-2",
    `rtsp://127.0.0.1:${ports.works}/stream1`,
    "sub size 640x480",
    true,
  ]);

  await page.fill("#one-port", String(ports.works));
  await testOne(page);
  await page.fill("#one-save-name", "Cube again");
  await page.click("#one-save-go");
  await expectText(page, "one-saved", "Stored already as Cube");
  assert.equal(await page.getAttribute("#one-saved-open", "href"), hash);
  await audit(page, "One camera, stored already");
  await page.click("#one-save-force");
  await expectText(page, "one-saved", "Saved as Cube again");
  await page.click("#one-saved-open");
  await page.waitForURL(/#cameras\/\d+$/);
});

test("a third login after two refused ones is sent only if somebody wants it", async (page, calls) => {
  await testOne(page, { port: ports.works, password: WRONG });
  await testOne(page);
  await page.click("#one-test");
  await expectText(page, "question-text", "Two logins were refused. Another may lock this user out. Try anyway?");
  await page.keyboard.press("Escape");
  await page.locator("#question").waitFor({ state: "hidden" });
  assert.equal(sent(calls, "CameraTest").length, 2);
  await page.click("#one-test");
  await Promise.all([page.waitForRequest("**/CameraTest"), page.click("#question-yes")]);
  assert.equal(sent(calls, "CameraTest").length, 3);
});

test("the keyboard alone is enough", async (page, calls) => {
  const type = (words) => page.keyboard.type(words);
  const press = async (...keys) => {
    for (const key of keys) await page.keyboard.press(key);
  };
  const inUser = page.locator("#one-user:focus");
  await page.route("**/CamCap", (route) => inUser.waitFor().then(() => route.continue())); // its user comes late
  assert.equal(await focused(page), "one-address", "where typing begins");
  await type("127.0.0.1");
  await press("Tab");
  await type(`${ports.silent}`);
  await page.click("#one-model"); // its text is chosen, and typing replaces it
  await type("h264 rtsp");
  await press("ArrowDown");
  assert.equal(await page.getAttribute("#one-model", "aria-activedescendant"), "one-model-list-0");
  assert.equal(await page.getAttribute("#one-model", "aria-expanded"), "true");
  await press("Enter");
  assert.equal(await page.getAttribute("#one-model", "aria-expanded"), "false");
  assert.equal(await page.inputValue("#one-model"), "Simcam RTSP-H264");
  assert.equal(sent(calls, "CameraTest").length, 0, "Enter took the option and no more");
  await press("Tab");
  await expectText(page, "one-capabilities", "of Simcam RTSP-H264");
  await type("admin");
  await press("Tab");
  await type(RIGHT);
  await press("Enter", "Enter");
  await page.locator("#one-test[aria-disabled]").waitFor();
  await press("Escape");
  await expectText(page, "status", "Stopped waiting. The recorder finishes on its own.");

  await press("Shift+Tab", "Shift+Tab", "Shift+Tab", "Control+A", "Delete", "Enter");
  assert.equal(await focused(page), "one-port", "the field with the mistake");
  assert.equal(await page.getAttribute("#one-port", "aria-invalid"), "true");
  assert.equal(await page.getAttribute("#one-port", "aria-describedby"), "one-port-mistake");
  await type(`${ports.works}`);
  await press("Tab", "Tab", "Tab", "Enter");
  await expectText(page, "status", "Passed: camera works");
  assert.equal(await focused(page), "one-password", "stays, to go on typing");
  assert.equal(sent(calls, "CameraTest").length, 2);
});

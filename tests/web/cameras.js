/// Stored cameras: one of them, its pictures and its login; a thousand in the list.

import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { before, test } from "node:test";
import { audit } from "./audit.js";
import { ffmpegLine, frigateLines, plainName, vlcLine, withLogin } from "./page/text/stream-lines.js";
import {
  DESKTOP,
  OTHER,
  RIGHT,
  WRONG,
  addUsers,
  control,
  expectText,
  focused,
  here,
  openView,
  ports,
  serve,
  text,
  withPage,
} from "./stage.js";

const KEPT = "kept.json";
const MANY = "thousand.json";
let at = "";

/** Stores a camera, and gives its number. */
function store(name, password = RIGHT, port = ports.works) {
  const camera = `--vendor Simcam --model RTSP-H264 --host 127.0.0.1 --port ${port} --user admin --force`;
  return Number(/\d+/.exec(control(password, `camera add --name ${name} ${camera}`, KEPT)));
}

const kept = (hash, work, more = {}) => withPage(hash, work, { at, ...more });

/** Stores a camera for some work. @param {string} hash where the page is opened; ID stands for the camera's number */
async function withCamera(camera, hash, work) {
  const id = store(...camera);
  await kept(hash.replace("ID", String(id)), (page) => work(page, id));
  control("", `camera remove ${id}`, KEPT);
}

/** At 400 % of this width nothing needs scrolling sideways. */
async function expectNarrow(page) {
  await page.setViewportSize({ width: DESKTOP.width / 4, height: 640 });
  assert.ok((await page.evaluate(() => document.documentElement.scrollWidth - innerWidth)) <= 0);
  await page.setViewportSize(DESKTOP);
}

/** Counts requests for pictures from now on. */
function picturesOf(page) {
  const count = { asked: 0 };
  page.on("request", (request) => (count.asked += /\/picture\?/.test(request.url()) ? 1 : 0));
  return count;
}

const loginsRefused = async () => (await (await fetch(`http://127.0.0.1:${ports.works}/sim/log`)).json()).refusedLogins;

before(async () => {
  at = await serve("kept", addUsers);
});

test("whoever has no camera yet is led to Add, if he may add one", async () => {
  const asAdmin = async (page) => {
    await page.locator("#nav-add[aria-current=page]").waitFor();
    await page.click("#nav-cameras");
    await page.locator("#cameras-empty:visible", { hasText: "No camera is stored yet" }).waitFor();
    assert.ok(await page.isVisible("#cameras-empty a[href='#add']"));
    await audit(page, "No cameras", "cameras-none");
  };
  const asUser = async (page) => {
    await page.locator("#cameras-empty:visible", { hasText: "An administrator can add one." }).waitFor();
    assert.equal(await page.locator("a[href='#add']:visible").count(), 0);
  };
  await kept("", asAdmin);
  await kept("#cameras", asUser, { user: OTHER });
});

test("an open camera renews its picture, and never after a refused login, until somebody wants it", () =>
  withCamera(["wrong", WRONG], "#models", async (page) => {
    await page.clock.install();
    const pictures = picturesOf(page);
    await page.click("#nav-cameras");
    await expectText(page, "cameras-list", "Camera refused the login");
    await audit(page, "Cameras", "cameras");
    await page.click("#cameras-list a");
    await expectText(page, "camera-picture-mistake", /^Camera refused the login.*No more pictures are taken/);
    await expectText(page, "camera-state", "Camera refused the login");
    await audit(page, "A camera that refuses", "camera-refused");
    assert.equal(await page.locator("#camera-body .main:visible").innerText(), "Type the new password");
    const before = { refused: await loginsRefused(), asked: pictures.asked };
    await page.clock.runFor(600_000);
    assert.equal(pictures.asked, before.asked);
    await page.click("#camera-again");
    await page.waitForResponse(/\/picture\?/);
    await expectText(page, "camera-picture-mistake", /^Camera refused the login/);
    assert.ok((await loginsRefused()) > before.refused, "a click asks the camera itself");

    await page.click("#camera-type-new");
    assert.equal(await focused(page), "camera-password");
    await page.keyboard.type(RIGHT);
    await page.click("#camera-save");
    await page.locator("#camera-body img").waitFor();
    await page.locator("#camera-refused").waitFor({ state: "hidden" });
    await expectText(page, "camera-picture-age", "Picture taken");
    const renewed = pictures.asked;
    await page.clock.runFor(5000);
    await page.waitForResponse(/\/picture\?/);
    assert.equal(pictures.asked, renewed + 1);
    await page.click("#camera-test");
    await expectText(page, "camera-test-result", "Camera works");
    await expectText(page, "camera-state", "Works");
    await audit(page, "A camera", "camera");
    await expectNarrow(page);
    await page.click("#camera-switch");
    await expectText(page, "camera-state", "Switched off");
    await openView(page, "models");
    const left = pictures.asked;
    await page.clock.runFor(60_000);
    assert.equal(pictures.asked, left);
    await page.click("#models-used-list a");
    await expectText(page, "camera-state", "Switched off");
  }));

test("pictures of a camera that fails otherwise are asked for less and less often", () =>
  withCamera(["away", RIGHT, ports.odd], "#models", async (page, id) => {
    await page.clock.install();
    await page.route("**/picture?*", (route) => route.fulfill({ status: 502, json: { error: { cause: "timedOut" } } }));
    await page.route(`**/cameras/${id}`, async (route) => {
      const { data } = await (await route.fetch()).json();
      const state = { cause: "timedOut", since: 2, lastSuccess: 1, flips: 0, milliseconds: null };
      await route.fulfill({ json: { success: true, data: { ...data, state } } });
    });
    await openView(page, `cameras/${id}`);
    await expectText(page, "camera-first-look", "look first at its power and its cable");
    for (const seconds of [5, 10, 20, 40, 60, 60]) {
      const wait = seconds === 60 ? "1 minute" : `${seconds} seconds`;
      await expectText(page, "camera-picture-mistake", `Next try after ${wait}.`);
      const next = page.waitForRequest(/\/picture\?/);
      await page.clock.runFor(seconds * 1000);
      await next;
    }
  }));

test("what somebody else changed meanwhile is told, and what was typed is stored as well", () =>
  withCamera(["gate"], "#camera/ID", async (page, id) => {
    await page.click("#camera-edit-open");
    assert.equal(await focused(page), "camera-name");
    await page.fill("#camera-channel", "2");
    await openView(page, "models");
    await openView(page, `cameras/${id}`);
    await expectText(page, "camera-edit-mistake", "This was typed before, and is not saved yet.");
    await page.fill("#camera-port", "80800");
    await page.keyboard.press("Enter");
    await expectText(page, "camera-edit-mistake", "Type the camera's port (1 to 65535).");
    await page.fill("#camera-port", String(ports.works));
    control("", `camera edit ${id} --name gate2`, KEPT);
    await page.keyboard.press("Enter");
    await expectText(page, "camera-edit-mistake", "changed this camera meanwhile: Name is now “gate2”.");
    await audit(page, "A camera that somebody else changed", "camera-edit");
    assert.equal(await page.inputValue("#camera-channel"), "2");
    await page.keyboard.press("Enter");
    await page.locator("#camera-edit").waitFor({ state: "hidden" });
    assert.equal(await focused(page), "camera-edit-open");
    const stored = await (await page.request.get(`${at}recorder/1/cameras/${id}`)).json();
    assert.deepEqual([stored.data.name, stored.data.channel], ["gate2", "2"]);
  }));

test("a deleted camera comes back by one key within a minute, from any view", async () => {
  const id = store("yard");
  const isListed = () => control("", "camera list", KEPT).includes("yard");
  const remove = async (page) => {
    await page.locator("#camera-body").waitFor();
    await page.focus("#camera-delete");
    await page.keyboard.press("Enter");
    await expectText(page, "undo", /yard is deleted. It can be brought back for [1-6]\d seconds/);
  };
  const work = async (page) => {
    await page.clock.install();
    await remove(page);
    await expectText(page, "cameras-empty", "No camera is stored yet");
    await page.locator("#undo button:focus", { hasText: "Undo" }).waitFor();
    assert.ok(!isListed());
    await audit(page, "Undo", "undo");
    await page.click("#nav-models");
    await page.clock.runFor(10_000);
    await expectText(page, "undo", /for ([1-4]\d|50) seconds/);
    await page.focus("#undo button");
    await page.keyboard.press("Enter");
    await page.locator("#camera-title", { hasText: "yard" }).waitFor();
    assert.ok(isListed());
    await page.route(`**/cameras/${id}`, async (route) => {
      if (route.request().method() === "DELETE") await page.click("#nav-cameras"); // before the answer
      await route.continue();
    });
    await remove(page);
    await page.clock.runFor(61_000);
    assert.equal(await text(page, "undo"), "");
    await page.locator("#cameras-title:focus").waitFor();
  };
  await kept(`#cameras/${id}`, work);
});

/** Of two streams, at a port. */
async function storeTwo(page, port) {
  const asked = { vendor: "Simcam", model: "RTSP-H264", port, channel: "1", sourcePath: "" };
  const streams = ["main", "sub"].map((name) => ({ name, address: `rtsp://127.0.0.1:${port}/${name}`, ...asked }));
  const facts = [{ stream: "sub", name: "codec", value: "H.264", from: "ONVIF" }];
  const data = { ...asked, name: "two", host: "127.0.0.1", user: "admin", password: RIGHT, streams, facts };
  const answer = await page.request.post(`${at}recorder/1/cameras`, { data });
  assert.equal(answer.status(), 201, await answer.text());
  return (await answer.json()).data.id;
}

test("a camera's further stream moves with it, and its card does without it", () =>
  kept("#models", async (page) => {
    const id = await storeTwo(page, ports.works);
    const fails = { status: 502, json: { error: { cause: "noSuchStream" } } };
    await page.route(/picture.stream=sub/, (route) => route.fulfill(fails));
    await openView(page, "cameras");
    await page.locator("#cameras-list img").waitFor();
    await openView(page, `cameras/${id}`);
    const edits = { port: ports.onvif, user: "guest", host: "localhost" };
    for (const [field, value] of [...Object.entries(edits), ["user", "admin"]]) {
      await page.click("#camera-edit-open");
      await page.fill(`#camera-${field}`, String(value));
      await page.fill("#camera-password", RIGHT);
      await page.click("#camera-save");
      await page.locator("#camera-edit").waitFor({ state: "hidden" });
    }
    const { data } = await (await page.request.get(`${at}recorder/1/cameras/${id}`)).json();
    const addresses = ["main", "sub"].map((name) => `rtsp://localhost:${ports.onvif}/${name}`);
    assert.deepEqual(data.streams.map(({ address }) => address), addresses);
    assert.deepEqual([data.streams[1].port, data.facts.length], [ports.onvif, 1]);
    control("", `camera remove ${id}`, KEPT);
    await expectText(page, "camera-title", "No such camera is stored");
  }));

test("a password is in what is copied, where somebody typed it, and is never shown", () =>
  withCamera(["hall"], "#cameras/ID", async (page) => {
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    const copied = async () => {
      await page.click("#camera-streams button");
      await page.locator("#camera-streams button", { hasText: "Copied" }).first().waitFor();
      return page.evaluate(() => navigator.clipboard.readText());
    };
    const wanted = (password) => `rtsp://admin:${password}@127.0.0.1:${ports.works}/`;
    await page.click("#camera-lines summary");
    assert.ok((await copied()).startsWith(wanted("PASSWORD")));
    await page.check("#camera-with-password");
    await page.fill("#camera-copy-password", RIGHT);
    assert.ok((await copied()).startsWith(wanted(RIGHT)));
    await audit(page, "Streams", "camera-streams");
    assert.ok((await text(page, "camera-lines")).includes(wanted("PASSWORD")));
    await openView(page, "cameras");
    await page.goBack();
    assert.equal(await page.inputValue("#camera-copy-password"), "", "is forgotten");
  }));

test("lines for other programs hold any login, name and path as they are", () => {
  for (const password of ["plain", "it's", "a b\"c`d$(e)", "ü/?#@:%41{x}", "\\!*'()"]) {
    const address = withLogin("rtsp://192.0.2.1:554/a/b?c=1&d='{e}'!$(f)", "o'neil@home", password);
    const { stdout } = spawnSync("sh", ["-c", ffmpegLine(address, "x").replace("ffmpeg", "printf '%s\\n'")]);
    const words = stdout.toString().split("\n");
    const read = new URL(words[words.indexOf("-i") + 1]);
    assert.equal(decodeURIComponent(read.password), password);
    assert.equal(decodeURIComponent(read.username), "o'neil@home");
    assert.equal(decodeURIComponent(read.pathname + read.search), "/a/b?c=1&d='{e}'!$(f)");
    assert.match(vlcLine(address), /^vlc --rtsp-tcp "[^"$`\\!]*"$/, "one word for shells of Windows, too");
    const [, inYaml] = /path: (.*)/.exec(frigateLines("x", [{ name: "main", address }]));
    assert.equal(JSON.parse(inYaml), address);
    assert.doesNotMatch(inYaml, /[{}]/, "these are filled in from the environment");
  }
  assert.deepEqual([plainName("Tür: Nord #2", 7), plainName("庭", 7)], ["tur_nord_2", "camera_7"]);
});

test("of a thousand cameras, stills are asked for in sight alone, four at a time", async () => {
  const many = await serve("thousand", addUsers);
  const rows = Array.from({ length: 1000 }, (_, i) => `Camera ${i},127.1.${i >> 8}.1,${1000 + i},Simcam,RTSP-H264`);
  writeFileSync(here("out/thousand.csv"), ["name,address,port,vendor,model", ...rows].join("\n"));
  control("", `camera import ${here("out/thousand.csv")}`, MANY);
  const work = async (page) => {
    let [now, most, asked, outOfSight] = [0, 0, 0, 0];
    await page.route("**/picture?*", async (route) => {
      most = Math.max(most, ++now);
      ++asked;
      const id = /cameras\/(\d+)/.exec(route.request().url())[1];
      const box = await page.locator(`.camera a[href="#cameras/${id}"]`).boundingBox();
      if (!box || box.y + box.height < -400 || box.y > DESKTOP.height + 400) ++outOfSight;
      await new Promise((done) => setTimeout(done, 50));
      --now;
      await route.fulfill({ status: 502, json: { error: { cause: "busy" } } });
    });
    await openView(page, "cameras");
    await page.locator(".camera .frame", { hasText: "Camera is busy" }).nth(7).waitFor();
    assert.equal(await page.locator(".camera").count(), 1000);
    await page.locator(".camera").last().scrollIntoViewIfNeeded();
    await page.locator(".camera:last-child .frame", { hasText: "Camera is busy" }).waitFor();
    assert.ok(asked < 100, `${asked} stills were asked for`);
    assert.deepEqual([most, outOfSight], [4, 0]);
    await page.fill("#cameras-search", "simcam 127.1.3.1 camera");
    await expectText(page, "cameras-count", /^\d+ of 1,000 cameras$/);
    await page.fill("#cameras-search", "zzz");
    await expectText(page, "cameras-none", "No camera matches.");
    await page.click("#cameras-none button");
    await page.click("#cameras-table-toggle");
    assert.equal(await page.locator("#cameras-table tbody tr").count(), 1000);
    await expectNarrow(page);
  };
  await withPage("#models", work, { at: many });
});

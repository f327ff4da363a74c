/// The page without a browser: its types, its texts, and the reading and writing of lists.

import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import { promisify } from "node:util";
import { CODECS, checkRows } from "./page/list/camera-list.js";
import { capabilityCause, testCause } from "./page/recorder/causes.js";
import { guardCell, parseCsv, unguardCell, writeCsv } from "./page/text/csv.js";
import { exportForImport, exportResults } from "./page/list/list-export.js";
import { notesOf, readListFile, readRows } from "./page/list/list-reading.js";
import { ModelList, labelOf } from "./page/recorder/models.js";
import { splitPath } from "./page/text/path-login.js";
import { causes } from "./page/texts/causes.js";
import { OpenList } from "./page/testing/open-list.js";
import { Refusals } from "./page/testing/refusals.js";
import { STORED_PASSWORD } from "./page/recorder/api.js";
import { here, source } from "./stage.js";

/** Works beside the browser tests, which come first. */
const types = promisify(execFile)(here("node_modules/.bin/tsc"), ["--skipLibCheck", "-p", here("page")]).then(
  () => "",
  ({ stdout, message }) => stdout || message,
);

test("tsc finds no fault in the page's types", async () => assert.equal(await types, ""));

/** Causes that the page words by their codes. */
const HAVE_CODES = ["ok", "unreachable", "timedOut", "loginRefused", "noSuchStream", "noVideo", "busy"];

test("causes are the same in the page and in docs/causes.md", () => {
  const text = readFileSync(source("docs/causes.md"), "utf8");
  const documented = text
    .split(/\| (?:Code|Cause) \| Heading \|/)
    .slice(1)
    .map((table) =>
      [...(table.split("\n\n")[0] ?? "").matchAll(/^\| (\w+) \| (.*) \| (.*) \| (.*) \| (.*) \|$/gm)].map(
        ([, key, heading, happened, first, field]) => [key ?? "", { heading, happened, first, field }],
      ),
    );
  const alone = documented.map((rows) => rows.filter(([key]) => !HAVE_CODES.includes(key)));
  const named = Object.entries(causes.named).map(([key, { answered: _, ...text }]) => [key, text]);
  const inPage = [causes.test, named, causes.capability, causes.size];
  assert.deepEqual(alone, inPage.map((rows) => (Array.isArray(rows) ? rows : Object.entries(rows))));
  const texts = Object.fromEntries(documented.flat());
  for (const cause of HAVE_CODES.slice(1)) {
    const code = new RegExp(`^\\| ${cause} \\| [^|]* \\| (\\d+) `, "m").exec(text)?.[1] ?? "";
    assert.deepEqual([texts[cause].heading, texts[cause].field], [texts[code].heading, texts[code].field], cause);
  }
  assert.equal(testCause({ code: 468, cause: "ofALaterVersion" }), causes.test[468]);
  assert.equal(capabilityCause({ code: 457, cause: "busy" }), causes.test[467]);
});

const MODELS = new ModelList();
MODELS.models = [
  { vendor: "ONVIF", model: "Generic", needsPath: false },
  { vendor: "Acme", model: "Dome 7", needsPath: false },
  { vendor: "User", model: "", needsPath: true },
];
/** What is typed, and which models are found, the best first. @type {[string, string[]][]} */
const SEARCHES = [
  ["", ["Acme Dome 7", "Acme-Dome Cube", "Vision AC-2132L, AC-2133", "3S-Vision N3072", "Any camera (stream path)"]],
  ["7 dome acme", ["Acme Dome 7"]],
  ["VISION", ["Vision AC-2132L, AC-2133", "3S-Vision N3072"]],
  ["ac2132l", ["Vision AC-2132L, AC-2133"]],
  ["ac", ["Acme Dome 7", "Acme-Dome Cube", "Vision AC-2132L, AC-2133"]],
  ["dome", ["Acme-Dome Cube", "Acme Dome 7"]],
  ["132", ["Vision AC-2132L, AC-2133"]],
  ["stream path", ["Any camera (stream path)"]],
  ["acne", ["Acme Dome 7", "Acme-Dome Cube"]],
  ["acmme dome", ["Acme-Dome Cube", "Acme Dome 7"]],
  ["acn", []],
  ["acm dme", []],
  ["ivsion n372", ["3S-Vision N3072"]],
  ["ision 2132l", ["Vision AC-2132L, AC-2133"]],
  ["acne cueb", ["Acme-Dome Cube"]],
  ["acnne", []],
  ["Acme-Cube", ["Acme-Dome Cube"]],
  ["ÁCME–cübe", ["Acme-Dome Cube"]],
  ["vision 2133 N3072", []],
];

/** Words that no model has all of, and the models of the maker that they name. @type {[string, string[]][]} */
const OF_MAKERS = [
  ["vision ds-77", ["Vision AC-2132L, AC-2133", "3S-Vision N3072"]],
  ["DS-77 visoin", ["Vision AC-2132L, AC-2133", "3S-Vision N3072"]],
  ["3s vision systems", ["3S-Vision N3072"]],
  ["acme optical vision", ["Acme Dome 7", "Acme-Dome Cube"]],
  ["ds-77", []],
];

test("models are found by any words of maker and model, and one typing error a word is forgiven", async (t) => {
  const list = new ModelList();
  const names = ["Acme|Dome 7", "Acme-Dome|Cube", "Vision|AC-2132L, AC-2133", "3S-Vision|N3072", "User|"];
  list.models = names.map((name) => name.split("|")).map(([vendor, model]) => ({ vendor, model, needsPath: false }));
  for (const [words, wanted] of SEARCHES)
    await t.test(`"${words}"`, () => assert.deepEqual(list.search(words).map(labelOf), wanted));
  for (const [words, wanted] of OF_MAKERS)
    await t.test(`of a maker in "${words}"`, () => assert.deepEqual(list.ofMaker(words).map(labelOf), wanted));
});

const DEFAULTS = { user: "admin", password: "shared", port: "", model: MODELS.models[0] ?? null };

/** Everything that the page says about a file. */
function remarks(bytes) {
  const list = readListFile(bytes);
  const { mistake, headings } = list;
  const rows = readRows(list);
  checkRows(rows, DEFAULTS, MODELS);
  for (const text of [exportResults(rows), exportForImport(rows, false)])
    assert.doesNotMatch(text, /xy|zzy/, "no part of a password");
  const ofRows = rows.flatMap(({ line, problems, notices, sameAs }) => [
    ...[...problems, ...notices].map((text) => `${line} ${text}`),
    ...(sameAs ? [`${line} same as ${sameAs}`] : []),
  ]);
  const unknown = headings.filter(({ isUnknown }) => isUnknown).map(({ text }) => `${text}?`);
  return [mistake, ...notesOf(list), ...unknown, ...ofRows].filter(Boolean);
}

const LOGIN = "Percent-encode its password: %2F for /, %3F for ?, %23 for #, %40 for @ (the last in its path too).";
const H = "name,address,port,user,password,vendor,model,channel,path,codec,stream\n";
const STORED = "this text stands for a stored password, which a list cannot use.";
const UNKNOWN = "is not in the list. Nearest:";
const ADDRESS = "No column holds the address. Choose it below.";
const ORDER = "Line 1 names no columns, so they are taken in this order: name, address, port.";
const ORDER_OF_FIVE = `${ORDER.slice(0, -1)}, user, password.`;
const latin = (text) => Uint8Array.from(Buffer.from(text, "latin1"));
const utf16 = (text) => Uint8Array.from(Buffer.from(`\ufeff${text}`, "utf16le"));
const rowsOf = (count) => Array.from({ length: count }, (_, i) => `cam${i}\n`).join("");
/** @type {[string, string | Uint8Array, string[]][]} name, file, what is said about it */
const FILES = [
  ["nothing wrong", H + "Gate,cam1,80,,,Acme,Dome 7,,,,\n", []],
  ["workbook", Uint8Array.of(0x50, 0x4b, 3, 4, 20), ["This is a workbook. Save it as CSV."]],
  ["old workbook", Uint8Array.of(0xd0, 0xcf, 0x11, 0xe0), ["This is a workbook. Save it as CSV."]],
  ["open quote", 'address\ncam1\n"cam2\ncam3\n', ["The quote opened in line 3 is never closed."]],
  ["no address", "name,user\nGate,admin\n", [ADDRESS, "2 address: missing."]],
  ["no rows", "address\n", ["There are no rows in it."]],
  ["as many rows as may be", "address\n" + "\n".repeat(9) + rowsOf(1000), []],
  ["one row more", "address\n" + rowsOf(1001), ["More than 1,000 rows. Split the file."]],
  ["no heading", "Gate,cam1,80\n", [ORDER]],
  ["user named user", "Gate;cam-a.local;;user;xyzzy\n", [ORDER_OF_FIVE]],
  ["camera named Camera", "Camera;cam-a.local;;user;xyzzy\n", [ORDER_OF_FIVE]],
  ["address further down", "Gate;cam-a.local;;me;xyzzy\nYard;10.0.0.5;;me;xyzzy\n", [ORDER_OF_FIVE]],
  ["undotted host above it", "Gate;cama;;me;xyzzy\nYard;10.0.0.5;;me;xyzzy\n", [ORDER_OF_FIVE]],
  ["unknown columns alone", "Raum;Adresse\nTor;10.0.0.5\n", [ADDRESS, "Raum?", "Adresse?", "2 address: missing."]],
  ["column twice", "address,ip\ncam1,cam2\n", ["The column address is there twice; the first one counts.", "ip?"]],
  ["title", "Cameras, north\n\nIP Address;Camera Name\ncam1;\n", ["Line 1 stands above the headings."]],
  ["exported before", "address,line,result,code,cause,tested_at\ncam1,2,passed,,,\n", []],
  ["password in a path", "address,path\ncam1,/user=a&password=xyzzy&ch=1\n", []],
  ["Windows-1252", latin("address\ncam1\xfc\n"), ["The file is not UTF-8; it was read as Windows-1252."]],
  ["UTF-16", utf16("address;port\r\ncam1;0\r\n"), ["2 port: 0 is not a port (1 to 65535)."]],
  ["too few cells", "address,port,user\ncam1,80\n", ["2 2 cells, but the heading has 3."]],
  ["too many cells", "address\ncam1,80\n", ["2 2 cells, but the heading has 1."]],
  ["no address at all", "address\ncam 1\n", ["2 address: cam 1 is not a host name or address."]],
  ["no IP address", "ip\n10.0.0.300\n10.0.0.\n", ["300", ""].map((end, i) => `${i + 2} address: 10.0.0.${end} is not an IP address.`)],
  ["slash in a password", "url\nrtsp://admin:xy/zzy@10.0.0.5/s\n", [`2 address: ${LOGIN}`]],
  ["password without scheme", "url\nadmin:xyzzy@10.0.0.5\n", [`2 address: ${LOGIN}`]],
  ["unknown model", "ip,model\ncam1,Acme Dome 8\n", [`2 model: Acme Dome 8 ${UNKNOWN} Acme Dome 7, ONVIF.`]],
  ["path missing", "address,vendor\ncam1,User\n", ["2 path: missing; this model needs the stream path."]],
  ["unknown codec", "address,codec\ncam1,VP9\n", [`2 codec: VP9 is none of ${CODECS.join(", ")}.`]],
  ["unknown stream", "address,stream\ncam1,UDP\n", ["2 stream: UDP is none of RTSP, HTTP."]],
  ["stored password", `address,pwd\ncam1,${STORED_PASSWORD}\n`, [`2 password: ${STORED}`]],
  ["same camera", "address,port\ncam1,80\n\nCAM1,\n", ["4 same as 2"]],
  ["blank in a password", "address,password\ncam1, x\n", ["2 password starts or ends with a blank"]],
  ["changed by a spreadsheet", "address,name\ncam1,1.92E+11\n", ["2 1.92E+11 looks changed by a spreadsheet"]],
];

test("every mistake of a list is named", async (t) => {
  for (const [name, file, wanted] of FILES)
    await t.test(name, () =>
      assert.deepEqual(remarks(typeof file === "string" ? new TextEncoder().encode(file) : file), wanted),
    );
});

/** @type {[string, string, Record<string, string | number>][]} name, list, what is tested in its first row */
const GENTLY = [
  ["any order and case, synonyms", "Pass_Word;LOGIN;IP\n p ;me;cam1", { host: "cam1", user: "me", password: " p " }],
  ["separator declared", "sep=\t\naddress\tport\ncam1\t81", { host: "cam1", port: 81 }],
  ["byte order mark, quotes and breaks", '\ufeffaddress,password\r"cam1","a""b,\r\nc"\r', { password: 'a"b,\r\nc' }],
  ["host and port", "address\ncam1:8080", { host: "cam1", port: 8080 }],
  ["IPv6", "address\n[2001:db8::1]:8080", { host: "2001:db8::1", port: 8080 }],
  ["stream address", "url\nrtsp://me:p%40@cam1/live?x", { port: 554, password: "p@", path: "/live?x", vendor: "User" }],
  ["stream address inside TLS", "url\nrtsps://me:p@cam1/live", { port: 322, user: "me", path: "rtsps://cam1:322/live" }],
  ["a filled cell wins", "url,user\nrtsp://me:p@cam1/live,you", { user: "you", password: "p" }],
  ["model with its vendor", "address,model\ncam1,acme dome 7", { vendor: "Acme", model: "Dome 7", port: 80 }],
  ["other capitals and dots", "address,codec,stream\ncam1,h264,rtsp", { codec: "H.264", stream: "RTSP" }],
  ["empty cells", "address,user,model\ncam1,,", { user: "admin", password: "shared", vendor: "ONVIF" }],
  ["guarded cell", "address,user\ncam1,'=me", { user: "=me" }],
  ["login in a path", "address,path\ncam1,/s?user=a&pwd=p", { user: "a", password: "p", path: "/s" }],
];

test("a list is read gently", async (t) => {
  for (const [name, list, wanted] of GENTLY)
    await t.test(name, () => {
      const rows = readRows(readListFile(new TextEncoder().encode(list)));
      checkRows(rows, DEFAULTS, MODELS);
      const found = rows[0]?.camera ?? {};
      assert.deepEqual(Object.fromEntries(Object.keys(wanted).map((key) => [key, found[key]])), wanted);
    });
});

test("what is written is read as it was, and no formula for a spreadsheet", () => {
  const rows = JSON.parse(readFileSync(source("tests/data/csv/formulas.json"), "utf8"));
  const cells = ['a"b', "c,d", "e\nf", "", "plain", ...rows.map(([cell]) => cell)];
  for (const [cell, guarded] of rows) assert.equal(guardCell(cell), guarded);
  const text = writeCsv([cells.map(guardCell)]);
  assert.ok(text.startsWith('\ufeff"a""b","c,d",'), text);
  assert.deepEqual(parseCsv(text).lines[0]?.cells.map(unguardCell), cells);
  const list = readRows(readListFile(new TextEncoder().encode("address,name\ncam1,x;=cmd\n")));
  checkRows(list, DEFAULTS, MODELS);
  assert.match(exportForImport(list, false), /^x;'=cmd,/m);
  for (const foreign of ["'=a;=b", "it's", "a,'b"]) assert.equal(unguardCell(foreign), foreign);
});

test("a login that was refused, perhaps for the camera's clock, is not sent again with the failed ones", () => {
  const list = new OpenList(MODELS, new Refusals());
  list.fill(readListFile(new TextEncoder().encode("address\ncam1\ncam2\ncam3\n")));
  list.check(DEFAULTS);
  const causes = ["loginRefused", "clockUnknown", "loginUnsupported"];
  list.rows.forEach((row, i) => Object.assign(row, { result: "failed", code: i ? 468 : 464, cause: causes[i] }));
  for (const row of list.rows) list.refusals.note(row.camera, row);
  assert.deepEqual(list.retriable.map(({ cause }) => cause), ["loginUnsupported"]);
  assert.deepEqual(list.rows.map(({ camera }) => list.refusals.count(camera)), [1, 1, 0]);
});

/** Also read by the tests of `recorderctl camera import`. @type {Record<string, string>[]} */
const PATH_LOGINS = JSON.parse(readFileSync(source("tests/data/path_logins.json"), "utf8"));

test("a login in the path of a stream is found", async (t) => {
  for (const { name, path, user, password, pathOut } of PATH_LOGINS)
    await t.test(`${name}`, () => assert.deepEqual(splitPath(path ?? ""), { user, password, path: pathOut }));
});

// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The page's browser test: opens quorbel.html from disk in headless
// chromium, chooses the disks of make-web-test-disks, and checks that the
// downloads are the native quorbel's files byte for byte, that a file
// quorbel does not write has no link, that the map marks the damaged cell,
// that the page asks the network for nothing, and that a Japanese browser
// gets the Japanese page. On a disk of 1024 records on every track it checks
// that the map is drawn by ranges of cylinders, within the page's bounds on
// elements and on the renderer's memory; on the disks it lists, that the
// one listing pass reads at most 3 times the file plus 1 MiB, an honest disk
// each byte once, and hashes each image once; and that a name's
// controls and direction marks are shown escaped. Checks that need d88list's format-2 facts are
// skipped, saying so, while the page is built with format 1. Each image of
// a chain gets a download of its own file that is native d88split's, whose
// SHA-1 is the image's; an image d88split does not write gets its reason.
// Choosing an image for the cuts gives d88list --image N's facts and what
// quorbel writes of its part. A catalogue built from the test's disks is
// matched as d88list --dat matches it, and kept whole while larger disks
// are read; a broken one says where, as d88list does. Several disks, or a
// folder, get d88list --summary's table, line for line, within the memory
// of the largest file. d88split and d88list are taken from beside QUORBEL.
//
// node page-test.mjs PAGE QUORBEL DISKS WORK [SCREENSHOTS]
import { execFileSync, spawnSync } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { choose, clickDownload, launchChromium, openPage as openPageOf } from "./browser.mjs";

const [pagePath, quorbel, disks, work, screenshots] = process.argv.slice(2);
if (!pagePath || !quorbel || !disks || !work) {
  console.error("Usage: node page-test.mjs PAGE QUORBEL DISKS WORK [SCREENSHOTS]");
  process.exit(2);
}
const pageUrl = pathToFileURL(path.resolve(pagePath)).href;
const outputs = ["OP", "CB", "ED"];
let failures = 0;
let checks = 0;

function check(condition, what) {
  ++checks;
  if (!condition) {
    ++failures;
    console.error(`FAIL: ${what}`);
  }
}

function skipped(what) {
  console.log(`skipped (needs d88list's format-2 JSON): ${what}`);
}

// What the native quorbel writes for `disk`, in a directory of its own.
function nativeCut(disk) {
  const dir = fs.mkdtempSync(path.join(work, "native-"));
  try {
    execFileSync(path.resolve(quorbel), [path.resolve(disk)], { cwd: dir, stdio: "pipe" });
  } catch {
    // A non-zero status is part of what is compared: the files it left.
  }
  const files = {};
  for (const name of outputs) {
    const file = path.join(dir, name);
    files[name] = fs.existsSync(file) ? fs.readFileSync(file) : null;
  }
  fs.rmSync(dir, { recursive: true, force: true });
  return files;
}

// A full-page screenshot, with the map's rows that lie out of view painted
// too: the browser skips them until they are scrolled to.
async function screenshot(page, file, fullPage = true) {
  fs.mkdirSync(screenshots, { recursive: true });
  const style = await page.addStyleTag({ content: ".map .row { content-visibility: visible !important; }" });
  await page.screenshot({ path: path.join(screenshots, file), fullPage });
  await style.evaluate((node) => node.remove());
}

// The JSON document, saved through the page's own link.
async function jsonFacts(page) {
  const download = await clickDownload(page, page.locator("#json-link"));
  const saved = path.join(work, "listing.json");
  await download.saveAs(saved);
  return JSON.parse(fs.readFileSync(saved, "utf8"));
}

const browser = await launchChromium();
const openPage = (locale, viewport) =>
  openPageOf(browser, pageUrl, (error) => check(false, `no script error (${error.message})`), locale, viewport);

// The bytes of the file that the page's module read, counted where its
// file backend delivers them. The one listing pass for the text and the
// JSON reads at most 3 times the file plus 1 MiB, whatever the headers say,
// and an honest disk at least once through, as its images are hashed
// whole. Where `once` says so, it reads each byte once: at most 1.1 times
// the file, with the disk headers that the selections read again, where a
// pass for each view would read it twice.
async function checkReads(page, file, honest, once = false) {
  const reads = await page.evaluate(() => state.result.reads);
  const size = fs.statSync(file).size;
  const name = path.basename(file);
  const times = (reads.listing / size).toFixed(2);
  check(reads.listing <= 3 * size + 1048576,
        `${name}: the listing reads at most 3 times the file plus 1 MiB (it read ${reads.listing} bytes, ${times} times the file)`);
  if (honest) check(reads.listing >= size, `${name}: the listing reads the file through (${reads.listing} bytes)`);
  if (once) check(reads.listing <= 1.1 * size, `${name}: the listing reads each byte once (${times} times the file)`);
  // The hashed images' extents, as far as the file holds them (bytesInFile),
  // each once.
  const extents = await page.evaluate(() => state.result.facts.images.filter((image) => image.sha1 !== undefined)
    .reduce((sum, image) => sum + image.bytesInFile, 0));
  check(reads.hashed === extents,
        `${name}: the hashers take each hashed image's extent once (${reads.hashed} bytes of ${extents})`);
  console.log(`${name} (${size} bytes): the cuts read ${reads.cuts} bytes, the listing ${reads.listing}: ` +
              `${times} times the file; the hashers took ${reads.hashed} bytes`);
}

// The page's renderer process: of chromium's renderers (CDP's
// SystemInfo.getProcessInfo, leaving out the browser's own WebUI renderer),
// the one whose CPU time (/proc/PID/stat) grows while the page's script
// spins for half a second. Null when none does.
async function rendererOf(page) {
  const session = await browser.newBrowserCDPSession();
  const cpuTimes = async () => {
    const { processInfo } = await session.send("SystemInfo.getProcessInfo");
    const times = new Map();
    for (const { type, id } of processInfo) {
      if (type !== "renderer") continue;
      try {
        if (fs.readFileSync(`/proc/${id}/cmdline`, "utf8").includes("--top-chrome-webui")) continue;
        const fields = fs.readFileSync(`/proc/${id}/stat`, "utf8").split(") ")[1].split(" ");
        times.set(id, Number(fields[11]) + Number(fields[12]));  // utime and stime, in clock ticks
      } catch {
        // a renderer that has gone meanwhile
      }
    }
    return times;
  };
  const before = await cpuTimes();
  await page.evaluate(() => {
    const end = performance.now() + 500;
    while (performance.now() < end);
  });
  const after = await cpuTimes();
  await session.detach();
  let renderer = null;
  let most = 0;
  for (const [id, ticks] of after) {
    const grown = ticks - (before.get(id) ?? ticks);
    if (grown > most) [renderer, most] = [id, grown];
  }
  return most >= 25 ? renderer : null;  // a quarter of a second at the usual 100 ticks a second
}

// The resident size of process `pid` (VmRSS) and its peak (VmHWM), in bytes.
function residentSize(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, "utf8");
  const kib = (field) => Number(status.match(new RegExp(`${field}:\\s+(\\d+) kB`))[1]) * 1024;
  return { now: kib("VmRSS"), peak: kib("VmHWM") };
}

// Starts the peak of `pid` afresh at its present size; false where the
// system does not let it.
function resetPeak(pid) {
  try {
    fs.writeFileSync(`/proc/${pid}/clear_refs`, "5");
    return true;
  } catch {
    return false;
  }
}

// The script's garbage collected, so that what is resident is what the page
// holds, not what it has let go.
async function collectGarbage(session) {
  await session.send("HeapProfiler.collectGarbage");
  await new Promise((resolve) => setTimeout(resolve, 500));
}

async function downloads(page, disk) {
  const native = nativeCut(disk);
  for (const name of outputs) {
    const link = page.locator(`#cuts a[download="${name}"]`);
    const count = await link.count();
    if (native[name] === null) {
      check(count === 0, `${path.basename(disk)}: no link for ${name}, which quorbel does not write`);
      continue;
    }
    check(count === 1, `${path.basename(disk)}: a link for ${name}, which quorbel writes`);
    if (count !== 1) continue;
    const download = await clickDownload(page, link);
    check(download !== null, `${path.basename(disk)}: the link for ${name} downloads`);
    if (download === null) continue;
    const saved = path.join(work, `download-${name}`);
    await download.saveAs(saved);
    check(download.suggestedFilename() === name, `${path.basename(disk)}: the download is named ${name}`);
    check(Buffer.compare(fs.readFileSync(saved), native[name]) === 0,
          `${path.basename(disk)}: ${name} is quorbel's bytes`);
  }
}

fs.mkdirSync(work, { recursive: true });
const disk = (name) => path.join(disks, name);

// ---- English: the disks, the map, the messages -------------------------------
{
  const { context, page, requests } = await openPage("en-US");
  check(await page.evaluate(() => document.documentElement.lang) === "en", "an English browser gets English");
  check(await page.locator("input[type=file]").count() === 2, "a chooser of files and one of a folder");
  check(await page.getAttribute("#folder", "webkitdirectory") !== null, "the folder chooser takes a folder");
  const accept = await page.getAttribute("#file", "accept");
  for (const suffix of [".d88", ".d77", ".d68", ".88d"]) check(accept.includes(suffix), `the chooser accepts ${suffix}`);

  // In this order, the cut-short OP follows files whose runs filled the cut
  // buffer: its zero bytes after the stop show that each file starts afresh.
  for (const name of ["standard.d88", "op-missing.d88", "cut-short.d88", "crc-error.d88", "mixed.d88", "ディスク.d88"]) {
    await choose(page, disk(name));
    await downloads(page, disk(name));
  }
  await choose(page, disk("standard.d88"));
  await checkReads(page, disk("standard.d88"), true, true);
  check(await page.isHidden("#range-choice-row"), "a map of 400 cells is drawn whole, with no choice of cylinders");

  // Images that overlap: 16 of them span nearly the whole file. Their
  // listing still reads a bounded number of bytes.
  await choose(page, disk("overlapping-images.d88"));
  await checkReads(page, disk("overlapping-images.d88"), false);
  await downloads(page, disk("overlapping-images.d88"));

  // The standard disk: every cut written, the run's cells outlined.
  await choose(page, disk("standard.d88"));
  check(await page.locator("#map .cell").count() === 400, "the map of the standard disk has 400 cells");
  check(await page.locator("#map .cell.run").count() === 28, "the 28 sectors of the three runs are outlined");
  check(await page.locator("#cuts li[data-verdict='complete']").count() === 3, "all three cuts of the standard disk are complete");
  check((await page.textContent("#cuts-summary")) === "quorbel writes all three files from this disk, complete.",
        "the summary line stands above the boxes");
  const facts = await jsonFacts(page);
  check(Array.isArray(facts.images) && facts.images.length === 1, "the saved JSON lists one image");
  if (typeof facts.images[0].crc32 === "string") {
    const hashes = await page.textContent("#images .hashes");
    check(hashes.includes(facts.images[0].crc32) && hashes.includes(facts.images[0].sha1), "the image's hashes are shown");
    check(await page.locator("#images .hashes button").count() >= 3, "each hash has a copy button");
  } else {
    console.log("skipped (needs the image hashes in the JSON): the hashes and their copy buttons");
  }


  check((await page.getAttribute("#json-link", "download")).endsWith(".json"), "the JSON link saves a .json file");
  check((await page.textContent("#listing")).includes("OP: complete: all 12 of 12 sectors read"),
        "the text listing is d88list's");
  check(await page.evaluate(() => document.documentElement.scrollWidth <= 1000), "no horizontal scroll");

  // Keyboard: the first cell takes the focus; the arrows move it and show its details.
  await page.focus("#map .cell[tabindex='0']");
  const focusedCell = () => page.evaluate(() => {
    const cell = document.activeElement;
    return cell && cell.classList.contains("cell") ? `${cell.dataset.track}/${cell.dataset.record}` : null;
  });
  const moves = [["ArrowRight", "0/1"], ["End", "0/4"], ["ArrowRight", "1/0"], ["ArrowDown", "3/0"],
                 ["ArrowRight", "3/1"], ["ArrowUp", "1/1"], ["ArrowLeft", "1/0"], ["ArrowLeft", "0/4"], ["Home", "0/0"]];
  for (const [key, where] of moves) {
    await page.keyboard.press(key);
    check(await focusedCell() === where, `${key} moves the focus to track/record ${where}`);
  }
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowDown");
  const focused = (await focusedCell()).split("/");
  check(await page.locator("#map .cell[tabindex='0']").count() === 1, "one cell at a time takes the focus");
  check(focused[0] === "2" && (await page.textContent("#cell-details")).includes("C H R N 1 0 2 3"),
        "the focused cell's details show");

  // The damaged cell: sector 24 0 3 3 of track 48 carries status 0xB0.
  await choose(page, disk("crc-error.d88"));
  const damaged = page.locator("#map .cell[data-track='48'][data-record='2']");
  check(await damaged.getAttribute("data-state") === "status", "the map marks the CRC error's cell");
  check((await damaged.textContent()).includes("×"), "the damaged cell carries a mark, not only a colour");
  check((await damaged.getAttribute("aria-label")).includes("data CRC error"), "its details name the status");
  check((await damaged.getAttribute("class")).includes("run"), "the damaged cell is outlined as OP's");
  const crcFacts = await jsonFacts(page);
  if (crcFacts.format >= 2) {
    check((await page.textContent("#cuts [data-cut='OP']")).includes("warning: sector 24 0 3 3: data CRC error"),
          "OP's verdict warns of the CRC error");
  } else {
    skipped("OP's verdict warns of the CRC error in its run");
  }

  await choose(page, disk("op-missing.d88"));
  const missing = await page.textContent("#cuts [data-cut='OP']");
  check(missing.includes("OP: not written") && missing.includes("sector 24 0 1 3 (track 48): no such sector"),
        "OP's verdict says why it is not written");
  check(await page.getAttribute("#cuts [data-cut='OP']", "data-verdict") === "not-written", "a missing OP's box is red");
  check(!missing.includes("stays as it was"), "the page never speaks of files left as they were");
  if ((await jsonFacts(page)).format >= 2) {
    check(missing.includes("this image's tracks hold 5 sectors of 1024 bytes"), "OP's verdict gives the image's layout");
  } else {
    skipped("OP's verdict gives the image's layout");
  }
  await choose(page, disk("cut-short.d88"));
  const short = await page.textContent("#cuts [data-cut='OP']");
  check(short.includes("incomplete") && short.includes("the run stopped at sector 24 0 3 3 (track 48)"),
        "a cut-short OP is incomplete, and says where its run stopped");
  check(await page.getAttribute("#cuts [data-cut='OP']", "data-verdict") === "incomplete", "a cut-short OP's box is amber");
  check(await page.locator("#cuts [data-cut='OP'] a[download]").count() === 1, "an incomplete OP can still be downloaded");
  check(await page.evaluate(() => getComputedStyle(document.querySelector("#cuts [data-cut='OP']")).borderLeftColor) ===
        "rgb(199, 119, 0)", "an incomplete box is amber");
  if ((await jsonFacts(page)).format >= 2) {
    check(short.includes("the file ends"), "the verdict says the file ends inside the sector");
    const last = page.locator("#map .cell[data-track='48']").last();
    check((await last.getAttribute("aria-label")).includes("the file ends inside this track"),
          "the map says where the file ends");
  } else {
    skipped("the cut-short verdict says the file ends inside the sector");
  }
  if ((await jsonFacts(page)).format >= 3) {
    // The file's facts say that the image is cut short; the record that the
    // file's end cuts is a short cell, and the tracks past it say so.
    const size = fs.statSync(disk("cut-short.d88")).size.toLocaleString("en-US");
    check((await page.textContent("#file-remarks .cut-short")) === `cut short: ${size} of 416,688 bytes in the file`,
          "the file's facts say that the image is cut short");
    const cut = page.locator("#map .cell[data-track='48'][data-record='2']");
    check(await cut.getAttribute("data-state") === "short", "the record cut by the file's end is a short cell");
    check((await cut.getAttribute("aria-label")).includes("cut by the file's end: 500 of 1024 bytes"),
          "the short cell says how much of it the file holds");
    check(await page.locator("#map .side[data-beyond-file='true']").count() === 80 - 49,
          "each track past the file's end says so, in place of its cells");
    check(!(await page.textContent("#map")).includes("no records"), "no track past the file's end is said to have no records");
  } else {
    skipped("the cut-short image and its cut record in the map");
  }

  // Track 49's entry is 0 between present tracks: an empty side.
  await choose(page, disk("gap.d88"));
  if ((await jsonFacts(page)).format >= 3) {
    const empty = page.locator("#map .side[data-absent='true']");
    check(await empty.count() === 1 && (await empty.getAttribute("title")) === "track 49 (C 24, H 1): no track (offset 0)",
          "an absent track is an empty side of its cylinder's row");
    check(await page.locator("#map .row:not(.head)").count() === 40, "the map has a row for each cylinder");
  } else {
    skipped("an absent track is an empty side");
  }

  // 16 sectors a side: one line of cells each, as wide as the page is.
  await choose(page, disk("sixteen.d88"));
  const lines = await page.evaluate(() => [...document.querySelectorAll("#map .side")].slice(0, 2)
    .map((side) => new Set([...side.querySelectorAll(".cell")].map((cell) => cell.offsetTop)).size));
  check(lines.length === 2 && lines.every((count) => count === 1), `each side of 16 cells takes one line (${lines})`);

  // Bad input: an empty file, a text file, each a clear message and a fresh result.
  await choose(page, disk("empty.d88"));
  check((await page.textContent("#message")).includes("is empty"), "an empty file gets its message");
  check(await page.locator("#cuts a[download]").count() === 0, "an empty file offers no download");
  await choose(page, disk("text.txt"));
  if ((await jsonFacts(page)).format >= 2) {
    check((await page.textContent("#message")).includes("does not look like a D88 file"), "a text file is no D88 file");
  } else {
    skipped("a text file is called no D88 file");
  }
  check(await page.locator("#cuts a[download]").count() === 0, "a text file offers no download");

  // A small file whose listing would run to many megabytes: the page stops
  // collecting it, says so, and still cuts as quorbel does.
  // d88list's format 2 bounds its own output, and the page then shows all of it.
  await choose(page, disk("looping-tracks.d88"));
  if (await page.isHidden("#json-link")) {
    check((await page.textContent("#message")).includes("too long for this page"), "an endless listing gets its message");
  } else {
    check((await jsonFacts(page)).format === 3, "a listing shown whole of this file is d88list's bounded format 3");
    check(!(await page.textContent("#message")).includes("too long"), "a bounded listing is shown whole");
  }
  await downloads(page, disk("looping-tracks.d88"));

  // Two disks dropped at once: the summary of both.
  await page.evaluate(([first, second]) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([Uint8Array.from(atob(first), (c) => c.charCodeAt(0))], "first.d88"));
    transfer.items.add(new File([Uint8Array.from(atob(second), (c) => c.charCodeAt(0))], "second.d88"));
    document.querySelector("main").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true }));
  }, [fs.readFileSync(disk("standard.d88")).toString("base64"), fs.readFileSync(disk("crc-error.d88")).toString("base64")]);
  await page.waitForFunction(() => document.querySelector("#message").textContent.includes("the summary is below"));
  check(await page.locator("#summary-table tbody tr").count() === 2 &&
        (await page.textContent("#summary-counts")) === "2 images in 2 files: 0 identified, 2 unknown, 0 conflicts",
        "two disks dropped together get the summary");

  // Drag and drop: the Japanese name, dropped onto the page.
  const bytes = fs.readFileSync(disk("ディスク.d88")).toString("base64");
  await page.evaluate((data) => {
    const raw = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([raw], "ディスク.d88"));
    document.querySelector("footer").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true }));
  }, bytes);
  await page.waitForFunction(() => document.querySelector("#message").textContent.startsWith("ディスク.d88:"));
  check(await page.locator("#cuts a[download]").count() === 3, "a dropped disk is cut");
  await downloads(page, disk("ディスク.d88"));

  // A name with controls, with the characters that set the direction of the
  // text around them and with line separators: the status line shows each
  // as the \xNN escapes of its UTF-8 bytes, as d88list shows a path, so that
  // the name cannot read backwards or break the line. So does the images
  // table a disk name with controls.
  const hostile = [
    ["\u202E", "\\xE2\\x80\\xAE"], ["\u061C", "\\xD8\\x9C"], ["\u200E", "\\xE2\\x80\\x8E"],
    ["\u200F", "\\xE2\\x80\\x8F"], ["\u202A", "\\xE2\\x80\\xAA"], ["\u202B", "\\xE2\\x80\\xAB"],
    ["\u202C", "\\xE2\\x80\\xAC"], ["\u202D", "\\xE2\\x80\\xAD"], ["\u2066", "\\xE2\\x81\\xA6"],
    ["\u2067", "\\xE2\\x81\\xA7"], ["\u2068", "\\xE2\\x81\\xA8"], ["\u2069", "\\xE2\\x81\\xA9"],
    ["\u2028", "\\xE2\\x80\\xA8"], ["\u2029", "\\xE2\\x80\\xA9"], ["\u001B", "\\x1B"], ["\n", "\\x0A"],
    ["\u007F", "\\x7F"], ["\u0085", "\\xC2\\x85"], ["\\", "\\\\"],
  ];
  const hostileName = `evil${hostile.map(([raw]) => `${raw}-`).join("")}gpj.d88`;
  const shownName = `evil${hostile.map(([, escaped]) => `${escaped}-`).join("")}gpj.d88`;
  const named = Buffer.from(fs.readFileSync(disk("standard.d88")));
  named.write("A\x1b[2JB\x7f", 0, "latin1");  // the disk name, in the header's first bytes
  await page.evaluate(([data, name]) => {
    const raw = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([raw], name));
    document.querySelector("main").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true }));
  }, [named.toString("base64"), hostileName]);
  await page.waitForFunction(() => document.querySelector("#message").textContent.startsWith("evil"));
  const status = await page.textContent("#message");
  check(status === `${shownName}: 416,688 bytes read.`, `the status line shows the name escaped (${status})`);
  for (const [raw, escaped] of hostile) {
    const code = raw.codePointAt(0).toString(16).toUpperCase().padStart(4, "0");
    check(raw === "\\" || !status.includes(raw), `the status line holds no U+${code} of its own (it shows ${escaped})`);
  }
  check((await page.textContent("#images td:nth-child(3)")) === "A\\x1B[2JB\\x7F",
        "the images table shows a disk name's controls escaped");

  // The chain of 64 images: listed, all 64, in reasonable time and memory.
  const started = Date.now();
  await choose(page, disk("chain-64.d88"));
  const seconds = (Date.now() - started) / 1000;
  check(await page.locator("#images tbody tr").count() === 64, "the chain's 64 images are listed");
  check((await page.textContent("#images summary")).startsWith("64 disk images"), "the chain's list says how many");
  check(await page.locator("#image-choice option").count() === 64, "each image of the chain can be shown");
  await downloads(page, disk("chain-64.d88"));
  await checkReads(page, disk("chain-64.d88"), true, true);
  await page.selectOption("#image-choice", "63");
  check(await page.locator("#map .cell.run").count() === 0, "only image 0 shows the runs");
  // The script's heap and the module's memory, which holds the file.
  const [heap, wasm, base] = await page.evaluate(() => [performance.memory.usedJSHeapSize,
                                                        module.exports.memory.buffer.byteLength,
                                                        module.baseMemory]);
  const size = fs.statSync(disk("chain-64.d88")).size;
  const mib = (bytes) => (bytes / 1048576).toFixed(0);
  console.log(`the chain of 64 images (${mib(size)} MiB): ${seconds.toFixed(1)} s, ` +
              `script heap ${mib(heap)} MiB, module memory ${mib(wasm)} MiB`);
  check(heap + wasm < 3 * size + 32 * 1048576, "the page's memory stays below 3 times the file plus 32 MiB");
  // The module's memory is its static storage and the file's place, no
  // more: each file's place is made anew only for a larger one.
  check(wasm - base - size < 65536, `the module's memory grew by the file alone (${wasm - base - size} bytes more)`);

  // A file past the page's limit (sparse: no byte of it is read) gets its message.
  const huge = path.join(work, "huge.d88");
  fs.writeFileSync(huge, "");
  fs.truncateSync(huge, 1024 * 1024 * 1024 + 1);
  await choose(page, huge);
  check((await page.textContent("#message")).includes("more than the 1 GiB this page reads"), "a huge file gets its message");
  check(await page.isHidden("#result"), "a huge file leaves no stale result");
  fs.rmSync(huge);

  if (screenshots) {
    await choose(page, disk("crc-error.d88"));
    await screenshot(page, "en.png");
  }
  check(requests.length === 0, `no network request (${requests.join(", ")})`);
  await context.close();
}

// ---- Catalogues ---------------------------------------------------------------------
// A software list built here from the test's disks: the standard disk as a
// part, crc-error.d88's CRC32 with another SHA-1 (a conflict), op-missing.d88
// as a bad dump, and the chain of 64 as a title's combined file in a
// comment. The page tells it from the disks by its content, matches each
// disk as d88list --dat does (the same lines as its text listing), keeps it
// whole while larger disks are read, and says what is wrong with a broken
// one as d88list does, in the page's language.
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32Hex(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return ((c ^ 0xffffffff) >>> 0).toString(16).padStart(8, "0");
}
const sha1Hex = (bytes) => crypto.createHash("sha1").update(bytes).digest("hex");
const romOf = (name, bytes, sha1 = sha1Hex(bytes)) =>
  `name="${name}" size="${bytes.length}" crc="${crc32Hex(bytes)}" sha1="${sha1}"`;
{
  const d88list = path.join(path.dirname(quorbel), "d88list");
  const standard = fs.readFileSync(disk("standard.d88"));
  const crcError = fs.readFileSync(disk("crc-error.d88"));
  const opMissing = fs.readFileSync(disk("op-missing.d88"));
  const chain = fs.readFileSync(disk("chain-64.d88"));
  const list = `\ufeff<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE softwarelist SYSTEM "softwarelist.dtd">
<softwarelist name="testlist" description="The test's disks">
  <software name="standard">
    <description>Standard &amp; Plain</description>
    <part name="flop1" interface="floppy_5_25">
      <feature name="part_id" value="Disk A"/>
      <dataarea name="flop" size="${standard.length}"><rom ${romOf("standard.d88", standard)}/></dataarea>
    </part>
  </software>
  <software name="damaged">
    <description>Damaged</description>
    <part name="flop1" interface="floppy_5_25">
      <dataarea name="flop" size="${crcError.length}"><rom ${romOf("crc-error.d88", crcError, "0".repeat(40))}/></dataarea>
    </part>
  </software>
  <software name="missing">
    <description>Missing</description>
    <part name="flop1" interface="floppy_5_25">
      <dataarea name="flop" size="${opMissing.length}"><rom ${romOf("op-missing.d88", opMissing)} status="baddump"/></dataarea>
    </part>
  </software>
  <software name="chain">
    <description>Chain</description>
    <!--rom ${romOf("chain-64.d88", chain)}-->
  </software>
</softwarelist>
`;
  // Named as no catalogue is: the page goes by the content.
  const catalogue = path.join(work, "known-disks.bin");
  fs.writeFileSync(catalogue, list);
  const broken = path.join(work, "broken.xml");
  fs.writeFileSync(broken, '<softwarelist name="broken">\n  <software name="x">\n    <description>X</description>\n');
  // A disk whose name starts as XML does is still a disk.
  const angled = path.join(work, "angled.d88");
  fs.writeFileSync(angled, Buffer.concat([Buffer.from("<"), standard.subarray(1)]));
  // d88list's own words for the broken catalogue, in each language.
  const nativeError = (language) => spawnSync(path.resolve(d88list), ["--lang", language, "--dat", "broken.xml",
    path.resolve(disk("standard.d88"))], { cwd: work, encoding: "utf8" }).stderr.split("\n")[0].replace(/^d88list: /, "");

  const { context, page, requests } = await openPage("en-US");
  // Chosen on its own after a disk: the disk shown is listed again with it.
  await choose(page, disk("standard.d88"));
  check(await page.locator("#images .catalogue li").count() === 0, "without a catalogue, no catalogue line");
  const chooseTogether = async (files, catalogues) => {
    await page.setInputFiles("#file", files);
    await page.waitForFunction((n) => document.querySelectorAll("#catalogues li").length === n && !state.busy &&
                               !document.querySelector("#message").textContent.endsWith("…"), catalogues, { timeout: 120000 });
  };
  await chooseTogether([catalogue], 1);
  check((await page.textContent("#catalogues li")) === "known-disks.bin: 3 disks, matched against each disk read from now on.",
        `the catalogue is told by its content and says its disks (${await page.textContent("#catalogues li")})`);
  const lineOf = async (selector) => (await page.locator(selector).allTextContents()).join(" | ");
  const listing = () => page.textContent("#listing");
  const standardLine = 'catalogue: "Standard & Plain", disk flop1 (Disk A), in testlist';
  check(await lineOf("#images .catalogue li[data-kind='match']") === standardLine,
        `the disk shown is matched by entry and part (${await lineOf("#images .catalogue li")})`);
  check((await listing()).includes(`  ${standardLine}`), "the text listing says the same");
  check((await jsonFacts(page)).images[0].catalogue.matches[0].partId === "Disk A", "the saved JSON has the match");

  // The chain, larger than every file so far: matched whole by the comment.
  await choose(page, disk("chain-64.d88"));
  const wholeLine = 'catalogue: "Chain", file "chain-64.d88", in testlist';
  check(await lineOf("#file-catalogue li[data-kind='match']") === `whole file: ${wholeLine}`,
        `the combined entry in a comment matches the whole file (${await lineOf("#file-catalogue li")})`);
  check((await listing()).includes(`  ${wholeLine}`), "the text listing matches the whole file the same");
  check(await page.locator("#images .catalogue li[data-kind='none']").count() === 64 &&
        (await page.textContent("#images .catalogue li")) === "catalogue: no entry with these hashes (1 catalogue, 3 disks)",
        "each image of the chain has the line of no entry");
  const [wasm, base] = await page.evaluate(() => [module.exports.memory.buffer.byteLength, module.baseMemory]);
  console.log(`with a catalogue of ${list.length} bytes and the chain of ${chain.length}: the module grew by ${wasm - base} bytes`);
  check(wasm - base - chain.length < 65536 + 4 * list.length,
        "the module's memory grew by the file and the catalogue alone");

  // The catalogue outlived the larger disk's place: the standard disk still matches.
  await choose(page, disk("standard.d88"));
  check(await lineOf("#images .catalogue li") === standardLine, "after a larger disk, the catalogue still matches");
  await choose(page, disk("crc-error.d88"));
  const conflict = await lineOf("#images .catalogue li[data-kind='conflict']");
  check(conflict === 'catalogue conflict: "Damaged", disk flop1, in testlist: its CRC32 agrees, its other hashes do not',
        `a CRC-only agreement is a conflict (${conflict})`);
  check((await listing()).includes(conflict), "the text listing says the conflict the same");
  await choose(page, disk("op-missing.d88"));
  check((await lineOf("#images .catalogue li")).endsWith("in testlist; listed as a bad dump"), "a bad dump is said");

  // Several disks with the catalogue: the summary's catalogue column and
  // its counts, as d88list --summary --dat gives them.
  const summaryDisks = ["standard.d88", "crc-error.d88", "gap.d88"].map(disk);
  await page.setInputFiles("#file", summaryDisks);
  await page.waitForFunction(() => document.querySelector("#message").textContent.includes("the summary is below"));
  const column = await page.locator("#summary-table tbody tr td:last-child").allTextContents();
  check(column.length === 3 && column[0] === '"Standard & Plain", disk flop1 (Disk A), in testlist' &&
        column[1].startsWith('catalogue conflict: "Damaged"') && column[2] === "unknown",
        `the summary's catalogue column says the match, the conflict and the unknown (${column.join(" | ")})`);
  const summaryCounts = execFileSync(path.resolve(d88list), ["--summary", "--dat", catalogue, ...summaryDisks], { encoding: "utf8" })
    .split("\n").find((line) => line.includes("images in"));
  check((await page.textContent("#summary-counts")) === summaryCounts, `the summary's counts are d88list's (${summaryCounts})`);

  // A broken catalogue and a disk together: the disk is read, the catalogue
  // gets d88list's message with its line and column, in the page's language.
  await chooseTogether([broken, angled], 2);
  const brokenSaid = await page.textContent("#catalogues li.error");
  check(brokenSaid === nativeError("en") && /^catalogue broken\.xml:\d+:\d+: /.test(brokenSaid),
        `a broken catalogue says where, as d88list does (${brokenSaid}; d88list: ${nativeError("en")})`);
  check((await page.textContent("#message")).startsWith("angled.d88:") &&
        (await page.textContent("#message")).includes(brokenSaid), "the disk is read, and the message says the catalogue failed");
  check(await page.locator("#cuts a[download]").count() === 3, "a disk whose name starts with \"<\" is a disk");
  await downloads(page, angled);
  await page.click("button[data-lang='ja']");
  check((await page.textContent("#catalogues li.error")) === nativeError("ja"),
        `the broken catalogue's message follows the language (${await page.textContent("#catalogues li.error")})`);
  check((await page.textContent("#catalogues li.loaded")).includes("ディスク 3 枚"), "the loaded catalogue is said in Japanese");
  const japanese = await lineOf("#images .catalogue li");
  check(japanese === "カタログ: このハッシュ値のエントリはありません (カタログ 1 件、ディスク 3 枚)。" &&
        (await listing()).includes(japanese), `the catalogue line is Japanese, as the Japanese listing says it (${japanese})`);
  if (screenshots) await screenshot(page, "catalogue.png");
  check(requests.length === 0, "no network request with catalogues");
  await context.close();
}

// ---- Several disks at once: the summary ------------------------------------------
// A folder of disks, chosen through the folder chooser: the page's table is
// d88list --summary's JSON Lines over the same folder, row for row, with
// its counts and its groups of the same data under other headers; a file
// the browser cannot read gets its row and the rest go on; each row opens
// its disk's page; the module's memory is that of the largest file.
{
  const d88list = path.join(path.dirname(quorbel), "d88list");
  const folder = path.join(work, "collection");
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(path.join(folder, "b"), { recursive: true });
  const standard = fs.readFileSync(disk("standard.d88"));
  fs.writeFileSync(path.join(folder, "a.d88"), standard);
  fs.copyFileSync(disk("crc-error.d88"), path.join(folder, "b", "crc-error.d88"));
  // The same data under another name in its header.
  fs.writeFileSync(path.join(folder, "b", "renamed.D88"), Buffer.concat([Buffer.from("RENAMED"), standard.subarray(7)]));
  // After the folder b: d88list searches a folder's entries in the order of their names.
  fs.copyFileSync(disk("chain-64.d88"), path.join(folder, "b.d88"));
  fs.writeFileSync(path.join(folder, "notes.txt"), "not a disk\n");
  const native = (format) => execFileSync(path.resolve(d88list), ["--summary", ...(format ? [format] : []), "collection"],
                                          { cwd: work, encoding: "utf8" });
  const nativeLines = native("--json").trim().split("\n").map((line) => JSON.parse(line));
  const nativeCounts = native(null).split("\n").find((line) => line.includes("images in"));

  const { context, page, requests } = await openPage("en-US");
  await page.setInputFiles("#folder", folder);
  await page.waitForFunction(() => document.querySelector("#message").textContent.includes("the summary is below"),
                             null, { timeout: 120000 });
  const listed = await page.evaluate(() => [...state.summary.rows.map(({ unreadable, ...row }) => row), state.summary.end]);
  check(JSON.stringify(listed) === JSON.stringify(nativeLines),
        `the summary is d88list --summary's, line for line (${listed.length} lines, d88list ${nativeLines.length})`);
  check(await page.locator("#summary-table tbody tr").count() === nativeLines.length - 1, "one row for each image");
  check((await page.locator("#summary-table tbody tr td:first-child").allTextContents()).slice(0, 4).join(" ") ===
        "collection/a.d88 collection/b/crc-error.d88 collection/b/renamed.D88 collection/b.d88",
        "the rows come in d88list's order of the folder, and the text file is passed over");
  check((await page.textContent("#summary-counts")) === nativeCounts, `the counts are d88list's (${nativeCounts})`);
  const groups = await page.locator("#summary-groups li").allTextContents();
  check(groups.length === 1 && groups[0] === "same data under other headers: collection/a.d88, image 0, collection/b/renamed.D88, image 0",
        `the same data under other headers is grouped (${groups.join(" | ")})`);
  const crcRow = page.locator("#summary-table tbody tr").nth(1);
  check(await crcRow.locator("td[data-verdict='incomplete']").count() === 1, "a row shows its cuts' verdicts");
  const [wasm, base] = await page.evaluate(() => [module.exports.memory.buffer.byteLength, module.baseMemory]);
  const largest = fs.statSync(disk("chain-64.d88")).size;
  console.log(`the summary of the folder: the module grew by ${wasm - base} bytes, the largest file is ${largest}`);
  check(wasm - base - largest < 1048576, "the module's memory is the largest file's, not the folder's");

  // Each row opens its disk's page.
  await crcRow.locator("button").click();
  await page.waitForFunction(() => document.querySelector("#message").textContent.startsWith("crc-error.d88:"));
  check(await page.isVisible("#result") && await page.locator("#cuts a[download]").count() === 3, "a row opens its disk's page");
  await downloads(page, disk("crc-error.d88"));

  // A file that the browser cannot read among others: its row says so, the rest are listed.
  await page.evaluate(([first, second]) => {
    const bytes = (data) => Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const gone = new File([new Uint8Array(1000)], "gone.d88");
    gone.slice = () => ({ arrayBuffer: () => Promise.reject(new DOMException("gone", "NotReadableError")) });
    takeFiles([new File([bytes(first)], "one.d88"), gone, new File([bytes(second)], "two.d88")]);
  }, [standard.toString("base64"), fs.readFileSync(disk("mixed.d88")).toString("base64")]);
  await page.waitForFunction(() => document.querySelector("#message").textContent.includes("the summary is below"));
  const rows = await page.locator("#summary-table tbody tr").allTextContents();
  check(rows.length === 3 && rows[1] === "gone.d88the browser could not read this file" && rows[2].startsWith("two.d88"),
        `an unreadable file gets its row, and the rest go on (${rows.join(" | ")})`);
  check((await page.textContent("#summary-counts")) === "2 images in 2 files: 0 identified, 2 unknown, 0 conflicts; errors: 1",
        `the counts say the error (${await page.textContent("#summary-counts")})`);
  check(await page.evaluate(() => document.querySelector("#message").classList.contains("error")), "the message marks the error");

  // In Japanese: the table's words and its counts.
  await page.click("button[data-lang='ja']");
  check((await page.textContent("#summary-counts")) === "ファイル 2 個、ディスクイメージ 2 個: 識別 0、不明 2、食い違い 0。エラー 1 件。",
        `the counts follow the language (${await page.textContent("#summary-counts")})`);
  const englishInSummary = await page.evaluate(() => {
    const shown = document.getElementById("summary-box").textContent;
    return Object.keys(words.en).filter((key) => typeof words.en[key] === "string" && words.en[key].length >= 8 &&
                                          words.en[key] !== words.ja[key] && shown.includes(words.en[key]));
  });
  check(englishInSummary.length === 0 && (await page.textContent("#summary-table tbody")).includes("ブラウザがこのファイルを読めませんでした"),
        `the Japanese summary has no English words (${englishInSummary.join(", ")})`);
  if (screenshots) await screenshot(page, "summary.png");
  check(requests.length === 0, "no network request for the summary");
  await context.close();
}

// ---- Each image of a chain as a file of its own -------------------------------
{
  const { context, page, requests } = await openPage("en-US");
  const d88split = path.join(path.dirname(path.resolve(quorbel)), "d88split");
  const sha1 = (bytes) => crypto.createHash("sha1").update(bytes).digest("hex");
  // The parts native d88split writes of `file`, by name.
  const nativeParts = (file) => {
    const dir = fs.mkdtempSync(path.join(work, "split-"));
    execFileSync(d88split, [path.resolve(file), dir], { stdio: "pipe" });
    const parts = Object.fromEntries(fs.readdirSync(dir).map((name) => [name, fs.readFileSync(path.join(dir, name))]));
    fs.rmSync(dir, { recursive: true, force: true });
    return parts;
  };
  // Each download of the parts list: its bytes are native d88split's part of
  // that name, and their SHA-1 the image's in the listing.
  const partDownloads = async (file) => {
    const name = path.basename(file);
    const native = nativeParts(file);
    const facts = await jsonFacts(page);
    // A long chain's parts fold away behind their count.
    const folded = page.locator("details.parts-box:not([open]) summary");
    if (await folded.count() === 1) await folded.click();
    const links = page.locator("#parts a[download]");
    const count = await links.count();
    check(count === Object.keys(native).length, `${name}: a download for each part d88split writes (${count})`);
    for (let k = 0; k < count; ++k) {
      const link = links.nth(k);
      const image = Number(await link.evaluate((node) => node.closest("li").dataset.part));
      const partName = await link.getAttribute("download");
      check(partName === name.replace(/\.d88$/, `.${image}.d88`), `${name}: image ${image}'s part is named ${partName}`);
      const download = await clickDownload(page, link);
      check(download !== null, `${name}: image ${image}'s part downloads`);
      if (download === null) continue;
      const saved = path.join(work, `part-${image}`);
      await download.saveAs(saved);
      const bytes = fs.readFileSync(saved);
      check(download.suggestedFilename() === partName, `${name}: the download is named ${partName}`);
      check(native[partName] !== undefined && Buffer.compare(bytes, native[partName]) === 0,
            `${name}: image ${image}'s part is d88split's bytes`);
      check(sha1(bytes) === facts.images[image].sha1, `${name}: image ${image}'s part's SHA-1 is the image's`);
    }
    return facts;
  };

  await choose(page, disk("chain-parts.d88"));
  check((await page.textContent("details.parts-box summary")) === "Each of the 64 images as a file of its own",
        "a long chain's parts fold away behind their count");
  await partDownloads(disk("chain-parts.d88"));
  const partText = (image) => page.textContent(`#parts li[data-part='${image}']`);
  check((await partText(2)) === "image 2: not written: its header is all zero bytes",
        "a header of zero bytes gets no download, and says why");
  check((await partText(3)) === "images 3 to 63: not written: they start where image 2 does",
        "the images that repeat it get no download, and say why, on one line");
  check(await page.locator("#parts li[data-kind='repeat'] a, #parts li[data-kind='zero-header'] a").count() === 0,
        "no image that d88split leaves out has a link");
  const size = fs.statSync(disk("chain-parts.d88")).size;
  check((await page.textContent("#parts li[data-kind='tail']")) ===
        `bytes ${size - 100} to ${size - 1} after the last image: not written (100 bytes)`,
        "the bytes after the last image are said, not offered");
  check((await partText(1)).includes("its cuts: quorbel chain-parts.1.d88"), "a part says which command cuts it");

  await choose(page, disk("chain-short.d88"));
  await partDownloads(disk("chain-short.d88"));
  // Image 1, a standard disk of 416,688 bytes, lacks its last 1000.
  const warning = page.locator("#parts li[data-part='1'] .warning");
  check(await warning.count() === 1 && (await warning.textContent()) ===
        "warning: the image is cut short by the end of the file: its file holds 415,688 of its 416,688 bytes",
        "a cut-short image's download carries the warning");
  check(await page.locator("#parts li[data-part='0'] .warning").count() === 0, "a whole image's download carries none");

  // The cuts of image 1 as a file of its own: what quorbel writes of its
  // part, with the facts that d88list --image 1 gives.
  const chain = disk("chain-parts.d88");
  const d88list = path.join(path.dirname(path.resolve(quorbel)), "d88list");
  await choose(page, chain);
  check(await page.isVisible("#cut-choice-row") && (await page.textContent("label[for='cut-choice']")) === "Cuts of",
        "a chain has a labelled choice of what is cut");
  check(await page.inputValue("#cut-choice") === "-1" &&
        (await page.textContent("#cut-choice option:checked")) === "the whole file, as quorbel chain-parts.d88 cuts it (image 0)",
        "the cuts are the whole file's at first, and say so");
  check(await page.locator("#cut-choice option").count() === 3, "the whole file and each of the two parts can be cut");
  check(await page.getAttribute("#cuts [data-cut='OP']", "data-verdict") === "complete", "the whole file's OP is complete");
  const own = JSON.parse(execFileSync(d88list, ["--json", "--image", "1", path.resolve(chain)], { encoding: "utf8" }));
  await page.selectOption("#cut-choice", "1");
  check((await page.textContent("#cuts-intro")).includes("what quorbel chain-parts.1.d88 writes, as d88list --image 1 says"),
        "the page says which cuts it shows");
  for (const cut of own.cuts) {
    const box = `#cuts [data-cut='${cut.output}']`;
    check(await page.getAttribute(box, "data-verdict") === cut.verdict.replace(" ", "-"),
          `image 1's ${cut.output} is ${cut.verdict}, as d88list --image 1 says`);
    check((await page.textContent(box)).includes(cut.verdictText), `image 1's ${cut.output} says d88list's words`);
  }
  check(own.cuts.some((cut) => cut.verdict === "not written"), "image 1 cuts otherwise than the whole file");
  check((await page.textContent("#cuts-summary")) === own.summary, "the summary line is d88list --image 1's");
  // The cuts' downloads are what quorbel writes from d88split's part.
  const part = path.join(work, "chain-parts.1.d88");
  fs.writeFileSync(part, nativeParts(chain)["chain-parts.1.d88"]);
  await downloads(page, part);
  check(await page.inputValue("#image-choice") === "1" && await page.locator("#map .cell.run").count() > 0,
        "the map shows image 1, with the runs of its cuts");
  await page.selectOption("#cut-choice", "-1");
  check(await page.getAttribute("#cuts [data-cut='OP']", "data-verdict") === "complete" &&
        (await page.textContent("#cuts-intro")) === "From image 0, sectors R 1 to 5 on each side, as quorbel cuts them.",
        "the whole file's cuts come back");
  await downloads(page, chain);

  // A file of one image offers no parts: the cuts' downloads are its own.
  await choose(page, disk("standard.d88"));
  check(await page.locator("#parts").count() === 0, "a file of one image has no parts list");
  check(requests.length === 0, "no network request for the parts");
  await context.close();
}

// ---- A disk of 1024 records on every track ---------------------------------------
// 167,936 records: the map draws one range of cylinders at a time, the page
// keeps to its bounds on elements and memory, and a language switch draws
// again only what is shown.
{
  const { context, page, requests } = await openPage("en-US");
  const session = await context.newCDPSession(page);
  const file = disk("records-1024.d88");
  const size = fs.statSync(file).size;
  const bound = 3 * size + 32 * 1048576;
  const mib = (bytes) => (bytes / 1048576).toFixed(1);
  const renderer = await rendererOf(page);
  check(renderer !== null, "the page's renderer process is found");
  await collectGarbage(session);
  const before = renderer ? residentSize(renderer).now : 0;
  const peakKnown = renderer !== null && resetPeak(renderer);
  const started = Date.now();
  await choose(page, file);
  const seconds = (Date.now() - started) / 1000;
  const peak = renderer ? residentSize(renderer).peak : 0;
  await collectGarbage(session);
  const after = renderer ? residentSize(renderer).now : 0;
  const elements = await page.evaluate(() => document.getElementsByTagName("*").length);
  console.log(`the disk of 1024 records a track (${mib(size)} MiB): ${seconds.toFixed(1)} s, ` +
              `renderer ${mib(before)} MiB before, ${mib(after)} MiB after (+${mib(after - before)}), ` +
              (peakKnown ? `at most ${mib(peak)} MiB (+${mib(peak - before)}) meanwhile, ` : "") +
              `bound +${mib(bound)}; ${elements} elements`);
  check(after - before <= bound, "the renderer grows by at most 3 times the file plus 32 MiB");
  check(elements <= 60000, `the page has at most 60,000 elements (${elements})`);
  await checkReads(page, file, true, true);

  // The ranges: whole cylinders, at most 8,192 cells each, chosen from a labelled list.
  check(await page.locator("#map .cell").count() === 8192, "the map draws 8,192 cells: cylinders 0 to 3");
  check(await page.locator("#range-choice option").count() === 21, "the 82 cylinders are 21 ranges");
  check((await page.textContent("label[for='range-choice']")) === "Cylinders shown", "the choice of cylinders is labelled");
  check((await page.textContent("#range-choice option:checked")) === "cylinders 0 to 3 (8,192 records)",
        "the range shown says its cylinders and records");
  check(await page.locator("#map .cell[data-track='7'][data-record='1023']").count() === 1 &&
        await page.locator("#map .cell[data-track='8']").count() === 0, "the range holds tracks 0 to 7 whole");
  await page.focus("#range-choice");
  await page.keyboard.press("ArrowDown");
  await page.waitForFunction(() => document.querySelector("#map .cell").dataset.track === "8");
  check(await page.locator("#map .cell").count() === 8192 && await page.locator("#map .cell[data-track='15']").count() === 1024,
        "the keyboard opens the next range, tracks 8 to 15");
  await page.focus("#map .cell[tabindex='0']");
  await page.keyboard.press("End");
  check((await page.textContent("#cell-details")).startsWith("track 8 (C 4, H 0), record 1024:"),
        "the keyboard moves through the range's cells");

  // A language switch draws the range shown again, no more, and keeps the focus point.
  const switched = Date.now();
  await page.click("button[data-lang='ja']");
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
  const switchSeconds = (Date.now() - switched) / 1000;
  console.log(`a language switch on this disk: ${switchSeconds.toFixed(2)} s`);
  check(await page.locator("#map .cell").count() === 8192, "a language switch draws the range shown, no more");
  check(await page.evaluate(() => document.getElementsByTagName("*").length) === elements,
        "a language switch leaves as many elements");
  check((await page.textContent("#range-choice option:checked")).startsWith("シリンダ 4 ～ 7"),
        "the range shown stays shown, in Japanese");
  check(await page.getAttribute("#map .cell[data-track='8'][data-record='1023']", "tabindex") === "0",
        "the focus point stays where it was");
  if (screenshots) {
    await page.locator("#map-heading").scrollIntoViewIfNeeded();
    await screenshot(page, "ranges.png", false);
  }
  await page.selectOption("#range-choice", "20");
  check(await page.locator("#map .cell").count() === 4096, "the last range, cylinders 80 and 81, draws 4,096 cells");
  check(requests.length === 0, "no network request on the disk of 1024 records");
  await context.close();
}

// ---- A 640-pixel window, in both languages -------------------------------------
for (const locale of ["en-US", "ja-JP"]) {
  const { context, page, requests } = await openPage(locale, { width: 640, height: 800 });
  for (const name of ["crc-error.d88", "chain-64.d88"]) {
    await choose(page, disk(name));
    await page.click("#listing-box summary");
    check(await page.evaluate(() => document.documentElement.scrollWidth <= 640),
          `no horizontal scroll at 640 pixels (${locale}, ${name})`);
  }
  if (screenshots) await screenshot(page, `${locale}-640.png`);
  check(requests.length === 0, `no network request at 640 pixels (${locale})`);
  await context.close();
}

// ---- Japanese -------------------------------------------------------------------
{
  const { context, page, requests } = await openPage("ja-JP");
  check(await page.evaluate(() => document.documentElement.lang) === "ja", "a ja-JP browser gets the Japanese page");
  check((await page.textContent("#choose-heading")) === "ディスクイメージを選ぶ", "the headings are Japanese");

  // From a fresh page, the keyboard reaches the controls in order: the language switch, then the file chooser.
  await page.keyboard.press("Tab");
  check(await page.evaluate(() => document.activeElement.dataset.lang) === "en", "Tab reaches the language switch");
  await page.keyboard.press("Tab");
  await page.keyboard.press("Tab");
  check(await page.evaluate(() => document.activeElement.id) === "file", "Tab reaches the file chooser");
  check(await page.evaluate(() => document.activeElement.closest("label") !== null), "the file chooser is labelled");
  await choose(page, disk("op-missing.d88"));
  check((await page.textContent("#cuts [data-cut='OP']")).includes("書き出しません"), "the verdicts are Japanese");
  check((await page.textContent("#cuts [data-cut='CB']")).includes("書き出します"), "a written cut says so in Japanese");
  await downloads(page, disk("op-missing.d88"));
  if (screenshots) await screenshot(page, "ja.png");
  // No sentence of the facts stays English: the whole result (the file's
  // remarks, the summary, the cut boxes and their warnings, the images and
  // their hashes, the map, the text listing) holds no fixed piece of an
  // English phrase of d88list's table that its Japanese does not share.
  const englishShown = () => page.evaluate(() => {
    const shown = document.getElementById("result").textContent;
    const pieces = Object.keys(phrases.en).filter((name) => phrases.en[name] !== phrases.ja[name])
      .flatMap((name) => phrases.en[name].split(/\{\d\}|\n/))
      .map((piece) => piece.trim()).filter((piece) => piece.length >= 8);
    return pieces.filter((piece) => shown.includes(piece));
  });
  // mixed.d88 has remarks, an incomplete cut and one not written;
  // op-missing.d88 comes last, for the switch below.
  for (const name of ["mixed.d88", "cut-short.d88", "crc-error.d88", "standard.d88", "chain-parts.d88",
                      "chain-short.d88", "op-missing.d88"]) {
    await choose(page, disk(name));
    const english = await englishShown();
    check(english.length === 0, `the Japanese page says the facts of ${name} in Japanese` +
          (english.length ? ` (English: ${english.join(" | ")})` : ""));
    if (name === "mixed.d88") {
      check(await page.getAttribute("#cuts [data-cut='OP']", "data-verdict") === "incomplete" &&
            await page.getAttribute("#cuts [data-cut='ED']", "data-verdict") === "not-written",
            "mixed.d88: OP is incomplete, ED not written");
      const remarks = await page.locator("#file-remarks li").allTextContents();
      check(remarks.length === 1 && remarks[0].includes("688 バイトのディスクヘッダに足りない"),
            `mixed.d88: the file's remark is Japanese (${remarks.join(" | ")})`);
      check((await page.textContent("#cuts-summary")).startsWith("quorbel は OP と CB を書き出します。") &&
            await page.getAttribute("#cuts-summary", "lang") === "ja", "the summary line is Japanese");
      check((await page.textContent("#listing")).includes("ディスクイメージ数: 1"), "the text listing is Japanese");
      check((await page.textContent("#images .hashes")).includes("data SHA-1:"),
            "the data SHA-1 is named as the Japanese man page names it");
    }
  }
  // The cuts of an image as a file of its own, in Japanese.
  await choose(page, disk("chain-parts.d88"));
  await page.selectOption("#cut-choice", "1");
  const ownImage = await englishShown();
  check(ownImage.length === 0, "the cuts of image 1 as a file of its own are said in Japanese" +
        (ownImage.length ? ` (English: ${ownImage.join(" | ")})` : ""));
  check((await page.textContent("#cuts [data-cut='OP']")).includes("書き出しません"), "image 1's OP is not written, in Japanese");
  // A switch lists image 1 again in the other language, and keeps it chosen.
  await page.click("button[data-lang='en']");
  check(await page.inputValue("#cut-choice") === "1" && (await page.textContent("#cuts [data-cut='OP']")).includes("OP: not written") &&
        (await page.textContent("#cuts-intro")).startsWith("From image 1 as the file of its own"),
        "the cuts of image 1 follow a switch to English");
  await page.click("button[data-lang='ja']");
  await choose(page, disk("op-missing.d88"));
  // The switch: English at a click, and back.
  await page.click("button[data-lang='en']");
  check(await page.evaluate(() => document.documentElement.lang) === "en", "the switch turns the page English");
  check((await page.textContent("#cuts [data-cut='OP']")).includes("not written"), "the verdicts follow the switch");
  check((await page.textContent("#cuts-summary")).startsWith("quorbel writes CB and ED"), "the summary follows the switch");
  check((await page.textContent("#listing")).includes("images: 1"), "the text listing follows the switch");
  check(await page.getAttribute("button[data-lang='en']", "aria-pressed") === "true", "the switch shows its state");
  // A page read in English and switched to Japanese says the facts in Japanese too.
  await choose(page, disk("mixed.d88"));
  await page.click("button[data-lang='ja']");
  const switched = await englishShown();
  check(switched.length === 0, "a switch to Japanese says the facts in Japanese" +
        (switched.length ? ` (English: ${switched.join(" | ")})` : ""));
  check(requests.length === 0, "no network request in Japanese");
  await context.close();
}

await browser.close();
console.log(`${checks - failures} of ${checks} checks passed`);
process.exit(failures === 0 ? 0 : 1);

// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Times the page against another build of it: from choosing DISK to the
// finished page, RUNS interleaved runs of each, each in a fresh page.
//
// node page-vs-0.3.0.mjs PAGE OLD-PAGE DISK RUNS
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { choose, launchChromium, openPage } from "../tests/web/browser.mjs";

const [pagePath, oldPath, disk, runsArg] = process.argv.slice(2);
if (!pagePath || !oldPath || !disk) {
  console.error("Usage: node page-vs-0.3.0.mjs PAGE OLD-PAGE DISK [RUNS]");
  process.exit(2);
}
const runs = Number(runsArg || 7);
const urls = [pagePath, oldPath].map((p) => pathToFileURL(path.resolve(p)).href);

const browser = await launchChromium();
let errors = 0;
async function timeOnce(url) {
  const { context, page } = await openPage(browser, url, (error) => {
    ++errors;
    console.error(`script error: ${error.message}`);
  }, "en-US");
  const started = performance.now();
  await choose(page, disk);
  // The page is finished when its images are listed.
  await page.waitForSelector("#images tbody tr", { state: "attached" });
  const ms = performance.now() - started;
  await context.close();
  return ms;
}

const times = [[], []];
for (let run = 0; run < runs; ++run) {
  for (const which of run % 2 === 0 ? [0, 1] : [1, 0]) times[which].push(await timeOnce(urls[which]));
}
await browser.close();

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};
const ratios = times[0].map((t, i) => t / times[1][i]);
const size = fs.statSync(disk).size;
const fmt = (values) => `median ${median(values).toFixed(0)} ms (${Math.min(...values).toFixed(0)}-${Math.max(...values).toFixed(0)})`;
console.log(`${path.basename(disk)}, ${size} bytes, ${runs} interleaved runs of each, choosing the file to the finished page:`);
console.log(`  this page: ${fmt(times[0])}`);
console.log(`  0.3.0's:   ${fmt(times[1])}`);
console.log(`  ratio: median ${median(ratios).toFixed(2)} (${Math.min(...ratios).toFixed(2)}-${Math.max(...ratios).toFixed(2)})`);
process.exit(errors === 0 ? 0 : 1);

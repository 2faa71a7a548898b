// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The page of the Windows zip, as a user opens it: from the folder that the
// zip was unpacked into (whatever its name holds), in headless chromium, it
// cuts DISK, and each download is the file that the native quorbel wrote
// into CUTS, byte for byte; the page asks the network for nothing.
//
// node release-page-test.mjs PAGE DISK CUTS WORK
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { choose, clickDownload, launchChromium, openPage } from "./browser.mjs";

const [pagePath, disk, cuts, work] = process.argv.slice(2);
if (!pagePath || !disk || !cuts || !work) {
  console.error("Usage: node release-page-test.mjs PAGE DISK CUTS WORK");
  process.exit(2);
}
const failures = [];
const check = (condition, what) => condition || failures.push(what);

fs.mkdirSync(work, { recursive: true });
const browser = await launchChromium();
const pageUrl = pathToFileURL(path.resolve(pagePath)).href;
const { context, page, requests } = await openPage(browser, pageUrl,
                                                   (error) => check(false, `no script error (${error.message})`));
await choose(page, disk);
for (const name of ["OP", "CB", "ED"]) {
  const native = path.join(cuts, name);
  const link = page.locator(`#cuts a[download="${name}"]`);
  if (!fs.existsSync(native)) {
    check(await link.count() === 0, `no link for ${name}, which quorbel does not write`);
    continue;
  }
  const download = (await link.count()) === 1 ? await clickDownload(page, link) : null;
  check(download !== null, `the page offers ${name}, which quorbel writes, and it downloads`);
  if (download === null) continue;
  const saved = path.join(work, name);
  await download.saveAs(saved);
  check(Buffer.compare(fs.readFileSync(saved), fs.readFileSync(native)) === 0, `${name} is quorbel's bytes`);
}
check(requests.length === 0, `no network request (${requests.join(", ")})`);
await context.close();
await browser.close();
for (const failure of failures) console.error(`FAIL: ${failure}`);
console.log(`the page of ${path.basename(path.dirname(path.resolve(pagePath)))}: ` +
            (failures.length ? "failed" : `cut ${path.basename(disk)} as quorbel does`));
process.exit(failures.length ? 1 : 0);

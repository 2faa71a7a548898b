// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// What the browser tests share: the system's headless chromium, the page
// opened from disk with every request it makes logged, a disk chosen
// through the file chooser, and a download through one of the page's links.
import fs from "node:fs";
import path from "node:path";
import { chromium } from "playwright-core";

// The browser: a setting, or chromium on PATH, or Debian's.
function chromiumPath() {
  if (process.env.QUORBEL_CHROMIUM) return process.env.QUORBEL_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    const candidate = path.join(dir, "chromium");
    if (fs.existsSync(candidate)) return candidate;
  }
  return "/usr/bin/chromium";
}

export function launchChromium() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    // Playwright adds --no-sandbox itself; these keep chromium off the network.
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
}

// The page at `pageUrl` in a fresh context, every request it makes logged;
// anything but the page file itself, data: and blob: is refused. A script
// error goes to `onError`. Returns when the page has said it is ready.
export async function openPage(browser, pageUrl, onError, locale, viewport = { width: 1000, height: 900 }) {
  const context = await browser.newContext({ locale, viewport, acceptDownloads: true });
  const requests = [];
  await context.route("**/*", (route) => {
    const url = route.request().url();
    if (url === pageUrl) return route.continue();
    requests.push(url);
    return route.abort();
  });
  const page = await context.newPage();
  page.on("request", (request) => {
    const url = request.url();
    if (url !== pageUrl && !url.startsWith("blob:") && !url.startsWith("data:")) requests.push(url);
  });
  page.on("pageerror", (error) => onError(error));
  await page.goto(pageUrl);
  await page.waitForFunction(() => document.querySelector("#message").textContent.length > 0 &&
                                   !/…$/.test(document.querySelector("#message").textContent));
  return { context, page, requests };
}

// Chooses `file` with the page's file chooser and waits for the page's word on it.
export async function choose(page, file) {
  const before = await page.evaluate(() => document.querySelector("#message").textContent);
  await page.setInputFiles("#file", file);
  const name = path.basename(file);
  await page.waitForFunction(([n, b]) => {
    const m = document.querySelector("#message").textContent;
    return m !== b && m.includes(n) && !m.endsWith("…");
  }, [name, before], { timeout: 120000 });
}

// Clicks `link` and returns its download. Chromium lets a click that comes
// hard on the heels of the last download pass without one now and then: the
// click is tried again, up to three times in all.
export async function clickDownload(page, link) {
  for (let attempt = 0; attempt < 3; ++attempt) {
    try {
      const [download] = await Promise.all([page.waitForEvent("download", { timeout: 5000 }), link.click()]);
      return download;
    } catch {
      // no download this time
    }
  }
  return null;
}

// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Runs a WASI program (a .wasm file built for wasm32-wasi) under node, with
// the standard streams and no file system; exits with its exit status.
// node run-wasi.mjs PROGRAM.wasm [ARGUMENT...]
import fs from "node:fs";
import process from "node:process";
import { WASI } from "node:wasi";

const [program, ...args] = process.argv.slice(2);
if (!program) {
  console.error("Usage: node run-wasi.mjs PROGRAM.wasm [ARGUMENT...]");
  process.exit(2);
}
const wasi = new WASI({ version: "preview1", args: [program, ...args], env: {}, returnOnExit: true });
const module = await WebAssembly.compile(fs.readFileSync(program));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exit(wasi.start(instance));

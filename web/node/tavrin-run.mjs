// tavrin-run on WebAssembly: node tavrin-run.mjs [OPTIONS] FILE, with the
// options, output and exit status of the native runner. The module is the
// runner's own code built with Emscripten for Node (tavrin-run.cjs beside this
// file, its WebAssembly embedded).
import { createRequire } from "node:module";

createRequire(import.meta.url)("./tavrin-run.cjs");

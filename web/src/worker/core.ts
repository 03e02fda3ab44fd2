// The worker's instance of the WebAssembly core, and the ways to the page
// and to the module's memory that every part of the worker uses.
import createTavrin, { type TavrinModule } from "./tavrin_web.js";
import * as heap from "../heap";
import type { FromWorker } from "../protocol";

export const core: TavrinModule = await createTavrin();

export const post = (message: FromWorker, transfer: Transferable[] = []) =>
  (self as unknown as Worker).postMessage(message, transfer);

export const latin1At = (pointer: number) => heap.latin1At(core, pointer);
export const withBytes = <T>(bytes: Uint8Array, use: (pointer: number) => T) =>
  heap.withBytes(core, bytes, use);

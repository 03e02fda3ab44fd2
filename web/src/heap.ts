// Texts to and from the WebAssembly module's memory. The core's texts are
// bytes, one byte one character, as the source files' are.
// What both modules offer for it.
export interface ModuleMemory {
  HEAPU8: Uint8Array;
  _malloc(size: number): number;
  _free(pointer: number): void;
}

export function latin1At(core: ModuleMemory, pointer: number): string {
  const heap = core.HEAPU8;
  let end = pointer;
  while (heap[end] !== 0) ++end;
  let text = "";
  for (let i = pointer; i < end; ++i) text += String.fromCharCode(heap[i]);
  return text;
}

// Calls `use` with the bytes copied into the module's memory, NUL-terminated.
export function withBytes<T>(core: ModuleMemory, bytes: Uint8Array, use: (pointer: number) => T): T {
  const pointer = core._malloc(bytes.length + 1);
  core.HEAPU8.set(bytes, pointer);
  core.HEAPU8[pointer + bytes.length] = 0;
  try {
    return use(pointer);
  } finally {
    core._free(pointer);
  }
}

export function latin1Bytes(text: string): Uint8Array {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    bytes[i] = c < 256 ? c : 63; // "?" as the desktop's conversion gives
  }
  return bytes;
}

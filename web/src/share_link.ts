// Share links in the page. The payload, its compression and the link are made
// by the module (the same code as tavrin-run --link, so both give the same
// link); a link's data is inflated by the browser's own "deflate-raw"
// decompression and then read by the module again.
import { BOARD_NAMES, BoardKind, ShareField as Field, readShareBytes } from "./generated/module_interface";
import { pageModule } from "./grammar";
import * as heap from "./heap";
import type { TavrinModule } from "./tavrin_web.js";

export interface SharedFile {
  name: string;
  bytes: Uint8Array;
}
export type SharedExercise = { file: SharedFile } | { builtIn: string } | null;
export interface Shared {
  source: SharedFile | null;
  exercise: SharedExercise;
  board: BoardKind; // links made before the board could be chosen: Classic
}

const utf8 = new TextEncoder();

function setField(core: TavrinModule, field: Field, bytes: Uint8Array): void {
  heap.withBytes(core, bytes, (pointer) => core._tavrin_share_set(field, pointer, bytes.length));
}

// The link to `base` (the page's address without a fragment) carrying what is
// shared, or why there is none.
export async function makeShareLink(
  base: string,
  shared: Shared,
): Promise<{ link: string } | { problem: string }> {
  const core = await pageModule;
  core._tavrin_share_clear();
  if (shared.source !== null) {
    setField(core, Field.SourceName, utf8.encode(shared.source.name));
    setField(core, Field.SourceBytes, shared.source.bytes);
  }
  const exercise = shared.exercise;
  if (exercise !== null && "file" in exercise) {
    setField(core, Field.ExerciseName, utf8.encode(exercise.file.name));
    setField(core, Field.ExerciseText, exercise.file.bytes);
  } else if (exercise !== null) {
    setField(core, Field.BuiltInExercise, utf8.encode(exercise.builtIn));
  }
  if (shared.board === BoardKind.Extended) setField(core, Field.Board, utf8.encode(BOARD_NAMES[shared.board]));
  const baseBytes = utf8.encode(base);
  const link = heap.withBytes(core, baseBytes, (pointer) =>
    core.UTF8ToString(core._tavrin_share_link(pointer, baseBytes.length)),
  );
  return link !== "" ? { link } : { problem: core.UTF8ToString(core._tavrin_share_problem()) };
}

// Bytes the module handed over; null for none.
function handed(core: TavrinModule, pointer: number): Uint8Array | null {
  return pointer === 0 ? null : readShareBytes(core, pointer);
}

// Inflates raw DEFLATE data; null when it is damaged, cut short or inflates
// to more than `limit` bytes.
async function inflate(data: Uint8Array, limit: number): Promise<Uint8Array | null> {
  try {
    const stream = new Blob([data as Uint8Array<ArrayBuffer>])
      .stream()
      .pipeThrough(new DecompressionStream("deflate-raw"));
    const reader = stream.getReader();
    const chunks: Uint8Array[] = [];
    let total = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.length;
      if (total > limit) {
        await reader.cancel();
        return null;
      }
      chunks.push(value);
    }
    const bytes = new Uint8Array(total);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  } catch {
    return null;
  }
}

const text = new TextDecoder();

// What a link's fragment (without "#") carries, or null when it is no link
// the page can read.
export async function readShareLink(fragment: string): Promise<Shared | null> {
  const core = await pageModule;
  const fragmentBytes = heap.latin1Bytes(fragment);
  const data = heap.withBytes(core, fragmentBytes, (pointer) =>
    handed(core, core._tavrin_share_fragment_data(pointer, fragmentBytes.length)),
  );
  if (data === null) return null;
  const payload = await inflate(data, core._tavrin_share_max_payload_bytes());
  if (payload === null) return null;
  const opened = heap.withBytes(core, payload, (pointer) => core._tavrin_share_open(pointer, payload.length));
  if (opened !== 1) return null;
  const field = (which: Field) => handed(core, core._tavrin_share_field(which));
  const sourceName = field(Field.SourceName);
  const exerciseName = field(Field.ExerciseName);
  const builtIn = field(Field.BuiltInExercise);
  return {
    source: sourceName && { name: text.decode(sourceName), bytes: field(Field.SourceBytes)! },
    exercise: exerciseName
      ? { file: { name: text.decode(exerciseName), bytes: field(Field.ExerciseText)! } }
      : builtIn && { builtIn: text.decode(builtIn) },
    board: field(Field.Board) !== null ? BoardKind.Extended : BoardKind.Classic,
  };
}

// The page's address as a share link's base: without query and fragment, so
// that a link made in an embedded page opens the whole page.
export const pageBase = () => location.href.replace(/[?#].*$/s, "");

// The assembler's grammar for the page's editor, from the page's own instance
// of the WebAssembly module: where lines end, the classes of a line's words
// and how each class is shown.
import createTavrin, { type TavrinModule } from "./tavrin_web.js";
import * as heap from "./heap";

export interface WordStyle {
  name: string;
  colour: [number, number, number];
  bold: boolean;
  italic: boolean;
}

// A piece of a line or of the source, as offsets; `kind` indexes the styles.
export interface WordSpan {
  start: number;
  length: number;
  kind: number;
}
export interface LineSpan {
  start: number;
  length: number;
  endLength: number;
}

export class Grammar {
  readonly styles: WordStyle[];
  readonly maxSourceBytes: number;

  constructor(private readonly core: TavrinModule) {
    this.styles = JSON.parse(heap.latin1At(core, core._tavrin_word_styles())) as WordStyle[];
    this.maxSourceBytes = core._tavrin_max_source_bytes();
  }

  // The words of one line without its end (Latin-1 text, one byte a character).
  classify(line: string): WordSpan[] {
    return this.triples(heap.latin1Bytes(line), (p, n) => this.core._tavrin_classify_line(p, n)).map(
      ([start, length, kind]) => ({ start, length, kind }),
    );
  }

  // The source's lines where the assembler sees them.
  splitLines(bytes: Uint8Array): LineSpan[] {
    return this.triples(bytes, (p, n) => this.core._tavrin_split_lines(p, n)).map(
      ([start, length, endLength]) => ({ start, length, endLength }),
    );
  }

  // A count, then that many triples of words, in the module's memory.
  private triples(bytes: Uint8Array, call: (pointer: number, length: number) => number) {
    return heap.withBytes(this.core, bytes, (pointer) => {
      const at = call(pointer, bytes.length) >> 2;
      const words = this.core.HEAPU32;
      const result: [number, number, number][] = [];
      for (let i = 0; i < words[at]; ++i) {
        const base = at + 1 + 3 * i;
        result.push([words[base], words[base + 1], words[base + 2]]);
      }
      return result;
    });
  }
}

// The page's own instance of the module, shared with the share links' code.
export const pageModule: Promise<TavrinModule> = createTavrin();
export const grammar: Promise<Grammar> = pageModule.then((core) => new Grammar(core));

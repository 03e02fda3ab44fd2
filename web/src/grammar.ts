// The assembler's grammar for the page's editor, from the page's own instance
// of the WebAssembly module: where lines end, the classes of a line's words
// and how each class is shown.
import createTavrin, { type TavrinModule } from "./tavrin_web.js";
import { readLineClasses, readSourceLineSpans } from "./generated/module_interface";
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
    const bytes = heap.latin1Bytes(line);
    return heap.withBytes(this.core, bytes, (pointer) =>
      readLineClasses(this.core, this.core._tavrin_classify_line(pointer, bytes.length)).spans,
    );
  }

  // The source's lines where the assembler sees them.
  splitLines(bytes: Uint8Array): LineSpan[] {
    return heap.withBytes(this.core, bytes, (pointer) =>
      readSourceLineSpans(this.core, this.core._tavrin_split_lines(pointer, bytes.length)).lines,
    );
  }
}

// The page's own instance of the module, shared with the share links' code.
export const pageModule: Promise<TavrinModule> = createTavrin();
export const grammar: Promise<Grammar> = pageModule.then((core) => new Grammar(core));

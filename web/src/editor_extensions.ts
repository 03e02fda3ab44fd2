// The editor's CodeMirror parts: the assembler's word classes as colours, the
// marked line of the last parser error, and the bytes that end each line.
import { RangeSet, StateEffect, StateField, type Extension } from "@codemirror/state";
import {
  Decoration,
  EditorView,
  GutterMarker,
  gutterLineClass,
  ViewPlugin,
  type DecorationSet,
  type ViewUpdate,
} from "@codemirror/view";
import type { Grammar } from "./grammar";
import { cssColour, parseColour, readable } from "./readable_colours";
import { mapLineEnds } from "./source_text";

export const wordClass = (name: string) => `editor-word-${name}`;

// The backgrounds a word can stand on (custom properties of the page's style
// sheet, which has a set for each colour scheme), and the line class of each.
const WORD_BACKGROUNDS = [
  { property: "--editor-background", line: "" },
  { property: "--editor-active-line", line: ".cm-activeLine" },
  { property: "--editor-marked-line", line: ".editor-marked" },
];
const wordColour = (name: string, background: number) => `--editor-word-${name}-${background}`;

// Sets each word class's colour for each background as custom properties of
// the editor: the table's colour where it is readable there, else the
// nearest that is. Again whenever the colour scheme changes.
function readableWords(dom: HTMLElement, styles: Grammar["styles"]): () => void {
  const scheme = window.matchMedia("(prefers-color-scheme: dark)");
  const apply = () => {
    const computed = getComputedStyle(dom);
    WORD_BACKGROUNDS.forEach(({ property }, background) => {
      const under = parseColour(computed.getPropertyValue(property));
      for (const style of styles) {
        const colour = under === null ? style.colour : readable(style.colour, [under]);
        dom.style.setProperty(wordColour(style.name, background), cssColour(colour));
      }
    });
  };
  apply();
  scheme.addEventListener("change", apply);
  return () => scheme.removeEventListener("change", apply);
}

// The visible lines' words, classified by the assembler's own rules, each
// styled as the table in the module says.
export function wordHighlighting(grammar: Grammar): Extension {
  const marks = grammar.styles.map((style) => Decoration.mark({ class: wordClass(style.name) }));
  const theme: Record<string, Record<string, string>> = {};
  for (const style of grammar.styles) {
    theme[`.${wordClass(style.name)}`] = {
      fontWeight: style.bold ? "bold" : "normal",
      fontStyle: style.italic ? "italic" : "normal",
    };
    WORD_BACKGROUNDS.forEach(({ line }, background) => {
      const selector = `${line} .${wordClass(style.name)}`.trim();
      const colour = `var(${wordColour(style.name, background)}, ${cssColour(style.colour)})`;
      theme[selector] = { ...theme[selector], color: colour };
    });
  }
  const decorate = (view: EditorView): DecorationSet => {
    const ranges = [];
    for (const { from, to } of view.visibleRanges) {
      for (let pos = from; pos <= to; ) {
        const line = view.state.doc.lineAt(pos);
        for (const word of grammar.classify(line.text)) {
          const mark = marks[word.kind];
          if (mark) ranges.push(mark.range(line.from + word.start, line.from + word.start + word.length));
        }
        pos = line.to + 1;
      }
    }
    return Decoration.set(ranges, true);
  };
  const plugin = ViewPlugin.fromClass(
    class {
      decorations: DecorationSet;
      private readonly stopColours: () => void;
      constructor(view: EditorView) {
        this.decorations = decorate(view);
        this.stopColours = readableWords(view.dom, grammar.styles);
      }
      update(update: ViewUpdate) {
        if (update.docChanged || update.viewportChanged) this.decorations = decorate(update.view);
      }
      destroy() {
        this.stopColours();
      }
    },
    { decorations: (plugin) => plugin.decorations },
  );
  return [plugin, EditorView.theme(theme)];
}

// The 1-based line of the last parser error, 0 for none. It moves with its
// line when others change and goes when its own line is edited.
export const setMarkedLine = StateEffect.define<number>();
export const markedLine = StateField.define<number>({
  create: () => 0,
  update(line, tr) {
    for (const effect of tr.effects) if (effect.is(setMarkedLine)) return effect.value;
    if (line === 0 || !tr.docChanged) return line;
    const old = tr.startState.doc.line(line);
    if (tr.changes.touchesRange(old.from, old.to)) return 0;
    return tr.state.doc.lineAt(tr.changes.mapPos(old.from)).number;
  },
});

const markedNumber = new (class extends GutterMarker {
  elementClass = "editor-marked-number";
})();

const markDecorations = [
  EditorView.decorations.compute([markedLine], (state) => {
    const line = state.field(markedLine);
    return line > 0 && line <= state.doc.lines
      ? Decoration.set([Decoration.line({ class: "editor-marked" }).range(state.doc.line(line).from)])
      : Decoration.none;
  }),
  gutterLineClass.compute([markedLine], (state) => {
    const line = state.field(markedLine);
    return line > 0 && line <= state.doc.lines
      ? RangeSet.of([markedNumber.range(state.doc.line(line).from)])
      : RangeSet.empty;
  }),
];

export const errorMark: Extension = [markedLine, markDecorations];

// The bytes that end each line (one fewer than lines) and those a new line gets.
export interface LineEnds {
  ends: string[];
  fresh: string;
}
// Set as a state is made (lineEnds.init); an edit maps them.
export const lineEnds = StateField.define<LineEnds>({
  create: () => ({ ends: [], fresh: "\n" }),
  update(value, tr) {
    if (!tr.docChanged) return value;
    return { ends: mapLineEnds(value.ends, tr.changes, tr.startState.doc, value.fresh), fresh: value.fresh };
  },
});

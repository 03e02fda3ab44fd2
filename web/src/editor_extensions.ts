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
import { mapLineEnds } from "./source_text";

export const wordClass = (name: string) => `editor-word-${name}`;

// The visible lines' words, classified by the assembler's own rules, each
// styled as the table in the module says.
export function wordHighlighting(grammar: Grammar): Extension {
  const marks = grammar.styles.map((style) => Decoration.mark({ class: wordClass(style.name) }));
  const theme: Record<string, Record<string, string>> = {};
  for (const style of grammar.styles) {
    theme[`.${wordClass(style.name)}`] = {
      color: `rgb(${style.colour.join(", ")})`,
      fontWeight: style.bold ? "bold" : "normal",
      fontStyle: style.italic ? "italic" : "normal",
    };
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
      constructor(view: EditorView) {
        this.decorations = decorate(view);
      }
      update(update: ViewUpdate) {
        if (update.docChanged || update.viewportChanged) this.decorations = decorate(update.view);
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

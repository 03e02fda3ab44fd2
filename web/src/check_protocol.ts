// The messages between the page's check pane and its check worker. Every
// request carries an id; the answer repeats it.

export interface ExerciseInfo {
  title: string;
  description: string;
  tests: number;
  maxPoints: number;
}

export interface TestOutcome {
  name: string;
  passed: boolean;
  points: number;
  maxPoints: number;
  message: string; // the first difference; empty when passed
  errorLine: number; // the source line of a parser error, 0 for any other failure
}

export interface CheckOutcome {
  tests: TestOutcome[];
  points: number;
  maxPoints: number;
}

// What the module answers: the result, or why there is none: a refused
// exercise file (one line per problem), or with `source` a source beyond any
// source file's size.
export type Answer<T> = ({ ok: true } & T) | { ok: false; error: string; source?: boolean };

export type ToChecker =
  | { type: "parse"; id: number; exercise: ArrayBuffer; fileName: string }
  | { type: "check"; id: number; exercise: ArrayBuffer; fileName: string; source: ArrayBuffer };

export type FromChecker =
  | { type: "parsed"; id: number; answer: Answer<ExerciseInfo> }
  | { type: "checked"; id: number; answer: Answer<CheckOutcome> }
  | { type: "failed"; id: number; reason: string };

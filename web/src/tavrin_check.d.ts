// The exercise checks' Emscripten module (web/wasm/check_exports.cpp), copied
// beside the check worker's script by the build.
export interface CheckModule {
  HEAPU8: Uint8Array;
  UTF8ToString(pointer: number): string;
  _malloc(size: number): number;
  _free(pointer: number): void;
  _tavrin_exercise_parse(text: number, length: number, fileName: number): number;
  _tavrin_exercise_check(
    exercise: number,
    exerciseLength: number,
    fileName: number,
    source: number,
    sourceLength: number,
  ): number;
}
export default function createChecker(options?: object): Promise<CheckModule>;

// The Emscripten module of the browser edition (web/wasm/tavrin_web.cpp),
// copied beside the worker's script by the build.
export interface TavrinModule {
  HEAPU8: Uint8Array;
  HEAP32: Int32Array;
  HEAPU32: Uint32Array;
  UTF8ToString(pointer: number): string;
  _malloc(size: number): number;
  _free(pointer: number): void;
  _tavrin_layout(): number;
  _tavrin_max_source_bytes(): number;
  _tavrin_programm(source: number, length: number): number;
  _tavrin_report(): number;
  _tavrin_error_line(): number;
  _tavrin_reset(): void;
  _tavrin_clear(): void;
  _tavrin_run_slice(maxSteps: number, continuing: number): number;
  _tavrin_register_count(): number;
  _tavrin_register_name(index: number): number;
  _tavrin_mnemonic(opcode: number): number;
  _tavrin_inspect(): number;
  _tavrin_source_count(): number;
  _tavrin_source_line(index: number): number;
  _tavrin_source_text(index: number): number;
  _tavrin_run_steps(count: number, continuing: number): number;
  _tavrin_steps(): number;
  _tavrin_step_back(): number;
  _tavrin_set_breakpoint(address: number, set: number): void;
  _tavrin_clear_breakpoints(): void;
  _tavrin_answer(text: number): void;
  _tavrin_pending_title(): number;
  _tavrin_pending_text(): number;
  _tavrin_pending_default(): number;
  _tavrin_pending_delay(): number;
  _tavrin_stop(): void;
  _tavrin_fault_report(): number;
  _tavrin_select_mode(panel: number, mode: number): void;
  _tavrin_redisplay(panel: number): void;
  _tavrin_user_toggle(panel: number, bit: number, down: number): void;
  _tavrin_user_text(panel: number, text: number): void;
  _tavrin_panel_generation(panel: number): number;
  _tavrin_panel_view(panel: number): number;
  _tavrin_word_styles(): number;
  _tavrin_classify_line(line: number, length: number): number;
  _tavrin_split_lines(bytes: number, length: number): number;
}
export default function createTavrin(options?: object): Promise<TavrinModule>;

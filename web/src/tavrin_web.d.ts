// The Emscripten module of the browser edition (web/wasm/tavrin_web.cpp),
// copied beside the worker's script by the build.
export interface TavrinModule {
  HEAPU8: Uint8Array;
  HEAP32: Int32Array;
  HEAPU32: Uint32Array;
  ccall(name: string, returnType: string | null, argTypes: string[], args: unknown[],
        options?: { async?: boolean }): unknown;
  UTF8ToString(pointer: number): string;
  _malloc(size: number): number;
  _free(pointer: number): void;
  _tavrin_layout(): number;
  _tavrin_max_source_bytes(): number;
  _tavrin_programm(source: number, length: number): number;
  _tavrin_report(): number;
  _tavrin_reset(): void;
  _tavrin_clear(): void;
  _tavrin_stop(): void;
  _tavrin_fault_report(): number;
  _tavrin_select_mode(panel: number, mode: number): void;
  _tavrin_redisplay(panel: number): void;
  _tavrin_user_toggle(panel: number, bit: number, down: number): void;
  _tavrin_user_text(panel: number, text: number): void;
  _tavrin_panel_generation(panel: number): number;
  _tavrin_panel_view(panel: number): number;
}
export interface TavrinHost {
  askNumber(title: string, message: string, initial: string): Promise<string | null>;
  showMessage(text: string): Promise<void>;
}
export default function createTavrin(host: TavrinHost): Promise<TavrinModule>;

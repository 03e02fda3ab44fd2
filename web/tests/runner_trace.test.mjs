// Scripted inputs on the extended board are reproducible to the instruction:
// the same interrupt-driven program with the same presses and numbers gives
// the same full trace, port output and exit status on the native runner and on
// the WebAssembly runner under Node. Runs on the virtual clock, so the
// machine's speed changes nothing.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { root, webDir, writeSource } from "./support.mjs";

// The timer ticks every ms on line 0 and counts; Port A's input (line 1)
// echoes Port A on Port C and counts the presses, Port B's (line 2) echoes
// Port B on Port D; the main loop stops the timer and the run after 8 ticks.
const PROGRAM = `ticks = 0
presses = 0
        JMP main
        JMP on_tick             # line 0
        JMP on_port_a           # line 1
        JMP on_port_b           # line 2
main:
        IOPTU 32774
        LDAU 0
        OUT
        IOPTU 32775
        LDAU 1
        OUT
        IOPTU 32774
        LDAU 1
        OUT
        IOPTU 32775
        LDAU 2
        OUT
        IOPTU 32774
        LDAU 2
        OUT
        IOPTU 32775
        LDAU 3
        OUT
        IOPTU 32777
        LDAU 1
        OUT
wait:
        LDAD ticks
        CMPU 8
        JN wait
        IOPTU 32777
        LDAU 0
        OUT
        STOP
on_tick:
        PUSH
        LDAD ticks
        ADDU 1
        STAD ticks
        POP
        RETN $FFFFFFFF
on_port_a:
        PUSH
        IOPTU 65537
        IN
        IOPTU 65539
        OUT
        LDAD presses
        ADDU 1
        STAD presses
        POP
        RETN $FFFFFFFF
on_port_b:
        PUSH
        IOPTU 65538
        IN
        IOPTU 65540
        OUT
        POP
        RETN $FFFFFFFF
`;

const SCRIPT = ["--press", "A:3@2", "--set", "B=17@3", "--press", "A:0@4", "--press", "A:3@6"];

function run(command, args) {
  const result = spawnSync(command, args, { encoding: "latin1", maxBuffer: 256 * 1024 * 1024 });
  if (result.error) throw result.error;
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

// The native runners that were built beside this page.
const natives = ["build", "build/test-release", "build/release"]
  .map((dir) => join(root, dir, "cli/tavrin-run"))
  .filter((path) => existsSync(path));

test(
  "the native and the WebAssembly runner give the same trace with scripted inputs",
  { skip: natives.length === 0 && "no native tavrin-run is built" },
  () => {
    const source = writeSource("scripted.asm", PROGRAM);
    const args = ["--board", "extended", ...SCRIPT, "--trace", source];
    const node = run("node", [join(webDir, "tavrin-run.mjs"), ...args]);
    assert.equal(node.status, 0, node.stderr);
    // Each input entered its handler at its millisecond: Port A's three
    // presses echoed on Port C, Port B's number on Port D.
    assert.equal(node.stdout, "Port C: 8\nPort D: 17\nPort C: 9\nPort C: 1\n");
    assert.match(node.stderr, /RETN/);
    for (const native of natives) {
      const nativeRun = run(native, args);
      assert.equal(nativeRun.status, node.status, native);
      assert.equal(nativeRun.stdout, node.stdout, native);
      // The trace, compared whole, but a difference is shown at its first line.
      if (nativeRun.stderr !== node.stderr) {
        const a = nativeRun.stderr.split("\n");
        const b = node.stderr.split("\n");
        const first = a.findIndex((line, i) => line !== b[i]);
        assert.fail(`${native}'s trace differs from Node's at line ${first + 1}:\n  ${a[first]}\n  ${b[first]}`);
      }
    }
  },
);

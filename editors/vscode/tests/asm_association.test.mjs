// The opt-in for .asm files writes the workspace's files.associations and
// nothing else: the user's other associations stay, taking it out again
// leaves them as they were, and without a folder nothing is written. The
// module runs bundled as in the .vsix, against a stand-in for VS Code's API.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { before, test } from "node:test";
import { extensionDir } from "./support.mjs";

const WORKSPACE = 2;

// VS Code's API as far as the module uses it, recording what it is asked.
function makeVscode() {
  const vscode = {
    ConfigurationTarget: { Global: 1, Workspace: WORKSPACE, WorkspaceFolder: 3 },
    reset({ folders, associations, documents }) {
      this.state = { folders, associations, documents, updates: [], errors: [], infos: [], languages: [] };
    },
    workspace: {
      get workspaceFolders() {
        return vscode.state.folders;
      },
      get textDocuments() {
        return vscode.state.documents;
      },
      getConfiguration(section) {
        assert.equal(section, "files");
        return {
          inspect: (key) => (key === "associations" ? { workspaceValue: vscode.state.associations } : undefined),
          update: async (key, value, target) => {
            vscode.state.updates.push({ key, value, target });
            vscode.state.associations = value;
          },
        };
      },
    },
    window: {
      showErrorMessage: async (message) => void vscode.state.errors.push(message),
      showInformationMessage: async (message) => void vscode.state.infos.push(message),
    },
    languages: {
      setTextDocumentLanguage: async (document, language) => {
        vscode.state.languages.push([document.uri.path, language]);
        return document;
      },
    },
    commands: new Map(),
  };
  vscode.commands.registerCommand = (name, run) => {
    vscode.commands.set(name, run);
    return { dispose() {} };
  };
  return vscode;
}

const vscode = makeVscode();

before(() => {
  const dir = mkdtempSync(join(tmpdir(), "tavrin-association-"));
  mkdirSync(join(dir, "node_modules", "vscode"), { recursive: true });
  writeFileSync(join(dir, "node_modules", "vscode", "index.js"), "module.exports = globalThis.tavrinFakeVscode;\n");
  globalThis.tavrinFakeVscode = vscode;
  execFileSync(join(extensionDir, "node_modules", ".bin", "esbuild"), [
    join(extensionDir, "src", "asm_association.ts"),
    "--bundle",
    "--platform=node",
    "--format=cjs",
    "--external:vscode",
    "--log-level=warning",
    `--outfile=${join(dir, "asm_association.js")}`,
  ]);
  const { registerAsmAssociation } = createRequire(import.meta.url)(join(dir, "asm_association.js"));
  registerAsmAssociation({ subscriptions: [] });
});

const document = (path, languageId) => ({ uri: { path }, languageId });
const FOLDER = [{ uri: { path: "/course" } }];

test("using Tavrin for .asm files adds to the workspace's associations and switches open .asm files", async () => {
  vscode.reset({
    folders: FOLDER,
    associations: { "*.inc": "nasm" },
    documents: [document("/course/a.asm", "asm"), document("/course/B.ASM", "tavrin"), document("/course/notes.md", "markdown")],
  });
  await vscode.commands.get("tavrin.useForAsmFiles")();
  assert.deepEqual(vscode.state.updates, [
    { key: "associations", value: { "*.inc": "nasm", "*.asm": "tavrin" }, target: WORKSPACE },
  ]);
  assert.deepEqual(vscode.state.languages, [["/course/a.asm", "tavrin"]]);
  assert.equal(vscode.state.errors.length, 0);
});

test("without a folder nothing is written and the user is told why", async () => {
  vscode.reset({ folders: undefined, associations: undefined, documents: [document("/tmp/a.asm", "asm")] });
  await vscode.commands.get("tavrin.useForAsmFiles")();
  assert.deepEqual(vscode.state.updates, []);
  assert.deepEqual(vscode.state.languages, []);
  assert.equal(vscode.state.errors.length, 1);
});

test("stopping takes out only Tavrin's entry", async () => {
  const cases = [
    { name: "others stay", before: { "*.inc": "nasm", "*.asm": "tavrin" }, written: [{ "*.inc": "nasm" }] },
    { name: "the last entry leaves no empty setting", before: { "*.asm": "tavrin" }, written: [undefined] },
    { name: "another language's .asm is left alone", before: { "*.asm": "nasm" }, written: [] },
    { name: "nothing set", before: undefined, written: [] },
  ];
  for (const { name, before, written } of cases) {
    vscode.reset({ folders: FOLDER, associations: before, documents: [] });
    await vscode.commands.get("tavrin.stopUsingForAsmFiles")();
    assert.deepEqual(
      vscode.state.updates.map((update) => update.value),
      written,
      name,
    );
    for (const update of vscode.state.updates) assert.equal(update.target, WORKSPACE, name);
  }
});

// The opt-in for .asm files writes the workspace's files.associations and
// nothing else: the user's other associations stay, taking it out again
// leaves them as they were, and without a folder nothing is written. A folder
// with .asm files is offered the choice only while nothing decides it. The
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
    reset({ folders, associations, documents, asmFiles = [], answer, userAssociations = {} }) {
      this.state = {
        folders,
        associations,
        userAssociations,
        documents,
        asmFiles,
        answer,
        updates: [],
        errors: [],
        infos: [],
        languages: [],
      };
    },
    workspace: {
      get workspaceFolders() {
        return vscode.state.folders;
      },
      get textDocuments() {
        return vscode.state.documents;
      },
      findFiles: async (include, exclude, limit) => {
        assert.equal(include, "**/*.asm");
        return vscode.state.asmFiles.slice(0, limit);
      },
      getConfiguration(section) {
        assert.equal(section, "files");
        return {
          inspect: (key) => (key === "associations" ? { workspaceValue: vscode.state.associations } : undefined),
          // The settings in effect: the workspace's over the user's.
          get: (key) =>
            key === "associations" ? { ...vscode.state.userAssociations, ...vscode.state.associations } : undefined,
          update: async (key, value, target) => {
            vscode.state.updates.push({ key, value, target });
            vscode.state.associations = value;
          },
        };
      },
    },
    window: {
      showErrorMessage: async (message) => void vscode.state.errors.push(message),
      showInformationMessage: async (message, ...choices) => {
        vscode.state.infos.push(message);
        return choices.length > 0 ? vscode.state.answer : undefined;
      },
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
let association;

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
  association = createRequire(import.meta.url)(join(dir, "asm_association.js"));
  association.registerAsmAssociation({ subscriptions: [] });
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

test("a folder with .asm files is asked once, while nothing decides them", async () => {
  const asmFiles = [{ path: "/course/a.asm" }];
  const cases = [
    { name: "yes", answer: "Use Tavrin", asked: true, written: [{ "*.asm": "tavrin" }], declined: undefined },
    { name: "not here", answer: "Not for this folder", asked: true, written: [], declined: true },
    { name: "dismissed", answer: undefined, asked: true, written: [], declined: undefined },
    { name: "declined before", declinedBefore: true, asked: false, written: [] },
    { name: "no .asm files", asmFiles: [], asked: false, written: [] },
    { name: "no folder", folders: undefined, asked: false, written: [] },
    { name: "the workspace chose", associations: { "*.asm": "tavrin" }, asked: false, written: [] },
    { name: "the user chose another", userAssociations: { "*.asm": "nasm" }, asked: false, written: [] },
  ];
  for (const c of cases) {
    vscode.reset({
      folders: "folders" in c ? c.folders : FOLDER,
      associations: c.associations,
      userAssociations: c.userAssociations,
      documents: [],
      asmFiles: c.asmFiles ?? asmFiles,
      answer: c.answer,
    });
    const remembered = new Map(c.declinedBefore ? [["tavrin.asmOfferDeclined", true]] : []);
    const workspaceState = {
      get: (key) => remembered.get(key),
      update: async (key, value) => void remembered.set(key, value),
    };
    await association.offerForAsmFiles({ workspaceState });
    assert.equal(vscode.state.infos.some((info) => info.endsWith("Open them as Tavrin sources?")), c.asked, c.name);
    assert.deepEqual(
      vscode.state.updates.map((update) => update.value),
      c.written,
      c.name,
    );
    if (!c.declinedBefore) assert.equal(remembered.get("tavrin.asmOfferDeclined"), c.declined, c.name);
  }
});

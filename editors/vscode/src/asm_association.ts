// ".asm" is shared with other assemblers, so the extension never claims it:
// a workspace opts in with a files.associations entry in its own settings,
// which these commands write and take out again. A folder with .asm files
// whose settings say nothing of them is offered the choice once.
import * as vscode from "vscode";

export const LANGUAGE_ID = "tavrin";
const ASM_PATTERN = "*.asm";
const USE_TAVRIN = "Use Tavrin";
const NOT_HERE = "Not for this folder";
const DECLINED_KEY = "tavrin.asmOfferDeclined";

type Associations = Record<string, string>;

function workspaceAssociations(): Associations {
  const inspected = vscode.workspace.getConfiguration("files").inspect<Associations>("associations");
  return { ...(inspected?.workspaceValue ?? {}) };
}

async function writeAssociations(associations: Associations): Promise<void> {
  await vscode.workspace
    .getConfiguration("files")
    .update(
      "associations",
      Object.keys(associations).length > 0 ? associations : undefined,
      vscode.ConfigurationTarget.Workspace,
    );
}

function isAsmFile(document: vscode.TextDocument): boolean {
  return document.uri.path.toLowerCase().endsWith(".asm");
}

async function useForAsmFiles(): Promise<void> {
  if (!vscode.workspace.workspaceFolders?.length) {
    void vscode.window.showErrorMessage(
      "Tavrin: open a folder first; the choice is kept in its workspace settings.",
    );
    return;
  }
  const associations = workspaceAssociations();
  associations[ASM_PATTERN] = LANGUAGE_ID;
  await writeAssociations(associations);
  // Files already open keep their language until told.
  for (const document of vscode.workspace.textDocuments) {
    if (isAsmFile(document) && document.languageId !== LANGUAGE_ID)
      await vscode.languages.setTextDocumentLanguage(document, LANGUAGE_ID);
  }
  void vscode.window.showInformationMessage(
    "Tavrin: .asm files in this workspace open as Tavrin sources.",
  );
}

async function stopUsingForAsmFiles(): Promise<void> {
  const associations = workspaceAssociations();
  if (associations[ASM_PATTERN] !== LANGUAGE_ID) {
    void vscode.window.showInformationMessage(
      "Tavrin: this workspace does not open .asm files as Tavrin sources.",
    );
    return;
  }
  delete associations[ASM_PATTERN];
  await writeAssociations(associations);
  void vscode.window.showInformationMessage(
    "Tavrin: .asm files open as before; reopen those that are open.",
  );
}

// Asks whether this folder's .asm files are Tavrin's, unless any settings
// name a language for them already or the user said no for this folder.
export async function offerForAsmFiles(context: vscode.ExtensionContext): Promise<void> {
  if (!vscode.workspace.workspaceFolders?.length) return;
  if (context.workspaceState.get<boolean>(DECLINED_KEY)) return;
  const associations = vscode.workspace.getConfiguration("files").get<Associations>("associations");
  if (associations?.[ASM_PATTERN] !== undefined) return;
  const found = await vscode.workspace.findFiles("**/*.asm", "**/node_modules/**", 1);
  if (found.length === 0) return;
  const choice = await vscode.window.showInformationMessage(
    "This folder has .asm files. Open them as Tavrin sources?",
    USE_TAVRIN,
    NOT_HERE,
  );
  if (choice === USE_TAVRIN) await useForAsmFiles();
  else if (choice === NOT_HERE) await context.workspaceState.update(DECLINED_KEY, true);
}

export function registerAsmAssociation(context: vscode.ExtensionContext): void {
  context.subscriptions.push(
    vscode.commands.registerCommand("tavrin.useForAsmFiles", useForAsmFiles),
    vscode.commands.registerCommand("tavrin.stopUsingForAsmFiles", stopUsingForAsmFiles),
  );
}

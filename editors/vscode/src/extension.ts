// The extension's entry: the opt-in for .asm files and the language client.
// It activates in a folder with .asm files too, to offer the opt-in; the
// server starts with the first Tavrin document.
// A debug adapter would be registered here too, beside the client.
import * as vscode from "vscode";
import { offerForAsmFiles, registerAsmAssociation } from "./asm_association";
import { TavrinLanguageClient } from "./language_client";

let client: TavrinLanguageClient | undefined;

export function activate(context: vscode.ExtensionContext): void {
  registerAsmAssociation(context);
  client = new TavrinLanguageClient(context);
  context.subscriptions.push(client);
  void offerForAsmFiles(context);
}

export async function deactivate(): Promise<void> {
  await client?.stop();
}

// The extension's entry: the opt-in for .asm files and the language client.
// A debug adapter would be registered here too, beside the client.
import * as vscode from "vscode";
import { registerAsmAssociation } from "./asm_association";
import { TavrinLanguageClient } from "./language_client";

let client: TavrinLanguageClient | undefined;

export function activate(context: vscode.ExtensionContext): void {
  registerAsmAssociation(context);
  client = new TavrinLanguageClient(context);
  context.subscriptions.push(client);
}

export async function deactivate(): Promise<void> {
  await client?.stop();
}

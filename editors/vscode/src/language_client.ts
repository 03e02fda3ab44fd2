// Starts tavrin-lsp over stdio for Tavrin documents, restarts it when its
// path changes or on request, and says plainly when it cannot be started:
// the colours of the extension's own grammar stay in any case.
import * as vscode from "vscode";
import {
  LanguageClient,
  type LanguageClientOptions,
  type ServerOptions,
  TransportKind,
} from "vscode-languageclient/node";
import { LANGUAGE_ID } from "./asm_association";

const SERVER_PATH_SETTING = "tavrin.server.path";

function serverCommand(): string {
  const configured = vscode.workspace.getConfiguration("tavrin").get<string>("server.path");
  return configured?.trim() || "tavrin-lsp";
}

function isTavrin(document: vscode.TextDocument): boolean {
  return document.languageId === LANGUAGE_ID;
}

export class TavrinLanguageClient implements vscode.Disposable {
  private client: LanguageClient | undefined;
  private started = false;
  private readonly output = vscode.window.createOutputChannel("Tavrin");

  constructor(context: vscode.ExtensionContext) {
    context.subscriptions.push(
      this.output,
      vscode.commands.registerCommand("tavrin.restartServer", () => this.restart()),
      vscode.workspace.onDidChangeConfiguration((change) => {
        if (change.affectsConfiguration(SERVER_PATH_SETTING) && this.started) void this.restart();
      }),
    );
    // The extension also activates where no Tavrin document is open (to
    // offer the .asm opt-in); the server waits for the first one.
    if (vscode.workspace.textDocuments.some(isTavrin)) {
      void this.start();
    } else {
      const waiting = vscode.workspace.onDidOpenTextDocument((document) => {
        if (!isTavrin(document) || this.started) return;
        waiting.dispose();
        void this.start();
      });
      context.subscriptions.push(waiting);
    }
  }

  private async start(): Promise<void> {
    this.started = true;
    const command = serverCommand();
    const serverOptions: ServerOptions = { command, transport: TransportKind.stdio };
    const clientOptions: LanguageClientOptions = {
      documentSelector: [
        { scheme: "file", language: LANGUAGE_ID },
        { scheme: "untitled", language: LANGUAGE_ID },
      ],
      outputChannel: this.output,
    };
    const client = new LanguageClient("tavrin", "Tavrin", serverOptions, clientOptions);
    this.client = client;
    try {
      await client.start();
    } catch (error) {
      if (this.client === client) this.client = undefined;
      const reason = error instanceof Error ? error.message : String(error);
      const choice = await vscode.window.showErrorMessage(
        `Tavrin: cannot start the language server "${command}" (${reason}). ` +
          `Install Tavrin's package or set "${SERVER_PATH_SETTING}" to the program.`,
        "Open Settings",
      );
      if (choice === "Open Settings")
        await vscode.commands.executeCommand("workbench.action.openSettings", SERVER_PATH_SETTING);
    }
  }

  async stop(): Promise<void> {
    const client = this.client;
    this.client = undefined;
    if (client?.isRunning()) await client.stop();
  }

  private async restart(): Promise<void> {
    await this.stop();
    await this.start();
  }

  dispose(): void {
    void this.stop();
  }
}

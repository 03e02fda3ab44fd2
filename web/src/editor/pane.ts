// The editor's pane: a title, the tool bar, the text's place, the link
// "Share" made and a status line.
import { isRunning, onStateChange } from "../main_window";

export const STATUS_MS = { saved: 3000, warning: 5000 };

export const pane = document.getElementById("editor-pane") as HTMLElement;
pane.setAttribute("aria-labelledby", "editor-title");
export const heading = document.createElement("h2");
heading.className = "editor-title";
heading.id = "editor-title";
const tools = document.createElement("div");
tools.className = "editor-tools";
tools.setAttribute("role", "toolbar");
tools.setAttribute("aria-label", "File");
export const saveButton = toolButton("Save", "Save the source file (Ctrl+S)");
export const programmButton = toolButton(
  "Save and Programm",
  "Save the source file and program the controller with it (Ctrl+P)",
);
export const newButton = toolButton("New", "Start a new untitled source (Ctrl+Alt+N)");
newButton.setAttribute("aria-keyshortcuts", "Control+Alt+N");
export const shareButton = toolButton("Share", "Make a link that opens this source and the open exercise");
tools.append(newButton, saveButton, programmButton, shareButton);
// The link "Share" made, to copy by hand where the clipboard is not offered.
export const shareLine = document.createElement("div");
shareLine.className = "editor-share";
shareLine.hidden = true;
const shareLabel = document.createElement("label");
shareLabel.textContent = "Link:";
shareLabel.htmlFor = "editor-share-link";
export const shareField = document.createElement("input");
shareField.id = "editor-share-link";
shareField.type = "text";
shareField.readOnly = true;
shareLine.append(shareLabel, shareField);
// Where the text goes (text.ts).
export const host = document.createElement("div");
host.className = "editor-text";
const status = document.createElement("div");
status.className = "editor-status";
const statusText = document.createElement("span");
statusText.className = "editor-message";
statusText.setAttribute("role", "status");
export const position = document.createElement("span");
position.className = "editor-position";
status.append(statusText, position);
pane.append(heading, tools, shareLine, host, status);
pane.hidden = false;

function toolButton(label: string, tip: string): HTMLButtonElement {
  const b = document.createElement("button");
  b.type = "button";
  b.textContent = label;
  b.title = tip;
  return b;
}

// A message on the status line, for `ms` milliseconds or until the next.
let statusTimer = 0;
export function showStatus(text: string, ms = 0): void {
  clearTimeout(statusTimer);
  statusText.textContent = text;
  if (ms > 0) statusTimer = window.setTimeout(() => (statusText.textContent = ""), ms);
}

export function updateActions(): void {
  programmButton.disabled = isRunning();
}
onStateChange(updateActions);

// The page's modal dialogs: message boxes with a title, an icon and one OK
// button, and the one-line input dialog. One is open at a time; later ones
// wait their turn.
export type Icon = "none" | "information" | "error";
export type SaveChoice = "save" | "discard" | "cancel";

let queue: Promise<unknown> = Promise.resolve();

function inTurn<T>(open: () => Promise<T>): Promise<T> {
  const turn = queue.then(open);
  queue = turn.catch(() => undefined);
  return turn;
}

let serial = 0;

// A box: the dialog with its title bar, a body and a row of buttons, in the page.
export function boxFrame(title: string, accessibleName: string): {
  dialog: HTMLDialogElement;
  body: HTMLDivElement;
  buttons: HTMLDivElement;
} {
  const dialog = document.createElement("dialog");
  dialog.className = "box";
  const titleBar = document.createElement("div");
  titleBar.className = "box-title";
  titleBar.id = `box-title-${++serial}`;
  titleBar.textContent = title;
  // A box without a title is named by its text.
  if (title !== "") dialog.setAttribute("aria-labelledby", titleBar.id);
  else dialog.setAttribute("aria-label", accessibleName);
  const body = document.createElement("div");
  body.className = "box-body";
  const buttons = document.createElement("div");
  buttons.className = "box-buttons";
  dialog.append(titleBar, body, buttons);
  document.body.append(dialog);
  return { dialog, body, buttons };
}

export function boxButton(text: string): HTMLButtonElement {
  const b = document.createElement("button");
  b.type = "button";
  b.textContent = text;
  return b;
}

export function message(title: string, text: string, icon: Icon): Promise<void> {
  return inTurn(
    () =>
      new Promise<void>((resolve) => {
        const { dialog, body, buttons } = boxFrame(title, text);
        if (icon !== "none") {
          const mark = document.createElement("div");
          mark.className = `icon icon-${icon}`;
          mark.setAttribute("aria-hidden", "true");
          mark.textContent = icon === "error" ? "\u00d7" : "i";
          body.append(mark);
        }
        const paragraph = document.createElement("p");
        paragraph.textContent = text;
        paragraph.id = `box-text-${serial}`;
        dialog.setAttribute("aria-describedby", paragraph.id);
        body.append(paragraph);
        const ok = boxButton("OK");
        buttons.append(ok);
        ok.addEventListener("click", () => dialog.close());
        dialog.addEventListener("close", () => {
          dialog.remove();
          resolve();
        });
        dialog.showModal();
        ok.focus();
      }),
  );
}

// Resolves with the text, or null when cancelled.
export function ask(title: string, label: string, initial: string): Promise<string | null> {
  return inTurn(
    () =>
      new Promise<string | null>((resolve) => {
        const { dialog, body, buttons } = boxFrame(title, title);
        const form = document.createElement("form");
        form.method = "dialog";
        const caption = document.createElement("label");
        caption.textContent = label;
        caption.htmlFor = `box-input-${serial}`;
        const field = document.createElement("input");
        field.type = "text";
        field.id = caption.htmlFor;
        field.value = initial;
        field.autocomplete = "off";
        field.setAttribute("aria-label", "Input");
        form.append(caption, field);
        body.append(form);
        const ok = boxButton("OK");
        const cancel = boxButton("Cancel");
        buttons.append(ok, cancel);
        let answer: string | null = null;
        const accept = () => {
          answer = field.value;
          dialog.close();
        };
        ok.addEventListener("click", accept);
        form.addEventListener("submit", (event) => {
          event.preventDefault();
          accept();
        });
        cancel.addEventListener("click", () => dialog.close());
        dialog.addEventListener("close", () => {
          dialog.remove();
          resolve(answer);
        });
        dialog.showModal();
        field.select();
      }),
  );
}

// Unsaved changes: "Save", "Discard" or "Cancel" (also Escape).
export function askSave(title: string, text: string): Promise<SaveChoice> {
  return inTurn(
    () =>
      new Promise<SaveChoice>((resolve) => {
        const { dialog, body, buttons } = boxFrame(title, title);
        const mark = document.createElement("div");
        mark.className = "icon icon-question";
        mark.setAttribute("aria-hidden", "true");
        mark.textContent = "?";
        const paragraph = document.createElement("p");
        paragraph.textContent = text;
        paragraph.id = `box-text-${serial}`;
        dialog.setAttribute("aria-describedby", paragraph.id);
        body.append(mark, paragraph);
        let choice: SaveChoice = "cancel";
        const choices: [string, SaveChoice][] = [
          ["Save", "save"],
          ["Discard", "discard"],
          ["Cancel", "cancel"],
        ];
        for (const [label, value] of choices) {
          const b = boxButton(label);
          b.addEventListener("click", () => {
            choice = value;
            dialog.close();
          });
          buttons.append(b);
        }
        dialog.addEventListener("close", () => {
          dialog.remove();
          resolve(choice);
        });
        dialog.showModal();
        (buttons.firstElementChild as HTMLButtonElement).focus();
      }),
  );
}

// Share links: "Share" makes a link to this page with the text and the open
// exercise; a link's source opens as an untitled source of its name.
import { currentBoard } from "../board_choice";
import { sharedExercise } from "../check";
import { grammar } from "../grammar";
import { filePart } from "../main_window";
import { makeShareLink, pageBase, type SharedFile } from "../share_link";
import { defaultLineEnd, splitSource } from "../source_text";
import { following } from "./opening";
import { STATUS_MS, shareField, shareLine, showStatus } from "./pane";
import { unsavedGiven } from "./saving";
import { showUntitled } from "./source";
import { error, file, textBytes } from "./text";

// Opens the source of a share link as an untitled source of its name, once
// unsaved text is saved or given up; false when the user keeps it.
export async function openSharedSource(source: SharedFile): Promise<boolean> {
  await following;
  if (!(await unsavedGiven())) {
    showStatus("Kept the unsaved text; the link was not opened.");
    return false;
  }
  const text = splitSource(await grammar, source.bytes);
  showUntitled(source.name, text.lines, text.ends, defaultLineEnd(text.ends), false);
  showStatus(`Opened ${source.name} from the link.`, STATUS_MS.saved);
  return true;
}

// "Share": the link, copied to the clipboard and shown to copy by hand.
export async function share(): Promise<void> {
  const bytes = await textBytes("Nothing was shared.");
  if (bytes === null) return;
  const made = await makeShareLink(pageBase(), {
    source: { name: filePart(file.name), bytes },
    exercise: sharedExercise(),
    board: currentBoard(),
  });
  if ("problem" in made) {
    await error(`No link was made: ${made.problem}. Hand out the files instead.`);
    return;
  }
  shareField.value = made.link;
  shareLine.hidden = false;
  shareField.focus();
  shareField.select();
  try {
    await navigator.clipboard.writeText(made.link);
    showStatus("Copied the link to the clipboard.", STATUS_MS.warning);
  } catch {
    showStatus("Copy the link from the field above.", STATUS_MS.warning);
  }
}

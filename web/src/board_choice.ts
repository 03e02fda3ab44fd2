// The "Board" choice: the classic board (the specified ports only) or the
// extended one with the interrupt devices. Kept in the browser between visits,
// carried by share links, named in the main window's title while Extended,
// and handed to the worker's machine, which changes it between runs only.
import { element } from "./elements";
import { BOARD_NAMES, BoardKind } from "./generated/module_interface";
import {
  BOARD_CHOICE,
  BOARD_CHOICE_TIP,
  CLASSIC_BOARD,
  EXTENDED_BOARD,
  EXTENDED_BOARD_TITLE,
} from "./generated/shared_texts";
import { isRunning, onStateChange } from "./main_window";
import { onWorkerMessage, send } from "./worker_link";

const STORAGE_KEY = "tavrin-board";
const PLAIN_TITLE = "Tavrin";

function keptBoard(): BoardKind {
  let name: string | null = null;
  try {
    name = localStorage.getItem(STORAGE_KEY);
  } catch {
    // Storage may be refused (private windows, settings): the classic board.
  }
  return name === BOARD_NAMES[BoardKind.Extended] ? BoardKind.Extended : BoardKind.Classic;
}

let board = keptBoard();
// The board the machine was last given.
let sentBoard: BoardKind | null = null;

const label = element("label", "", `${BOARD_CHOICE}:`);
label.htmlFor = "board";
const choice = element("select");
choice.id = "board";
choice.title = BOARD_CHOICE_TIP;
choice.add(new Option(CLASSIC_BOARD, String(BoardKind.Classic)));
choice.add(new Option(EXTENDED_BOARD, String(BoardKind.Extended)));
const line = element("p", "extras board-line");
line.append(label, " ", choice);
// Beside the examples, under the main window.
document.querySelector(".main-column .extras")?.after(line);

const windowTitle = document.getElementById("window-title-text") as HTMLElement;

export const currentBoard = (): BoardKind => board;

// Chooses the board: shown, kept and handed to the machine. A run in progress
// keeps its board; the worker changes it when the run has ended.
export function setBoard(kind: BoardKind): void {
  board = kind;
  choice.value = String(kind);
  windowTitle.textContent = kind === BoardKind.Extended ? EXTENDED_BOARD_TITLE : PLAIN_TITLE;
  document.body.dataset.board = BOARD_NAMES[kind];
  try {
    localStorage.setItem(STORAGE_KEY, BOARD_NAMES[kind]);
  } catch {
    // Not kept, but chosen all the same.
  }
  // A change of board forgets what step back could undo: only a new board
  // goes to the machine.
  if (kind !== sentBoard) handOver();
}

function handOver(): void {
  sentBoard = board;
  send({ type: "board", kind: board });
}

choice.addEventListener("change", () => setBoard(Number(choice.value) as BoardKind));
// The machine's board changes between runs only.
onStateChange(() => (choice.disabled = isRunning()));
// The worker takes messages once its module is ready.
onWorkerMessage((data) => {
  if (data.type === "ready") handOver();
});
setBoard(board);

// Unsaved text, kept in the browser's storage so that a reload loses nothing.

const STORAGE_KEY = "tavrin-editor";

export interface Kept {
  name: string;
  untitled?: boolean; // absent in what earlier versions kept: a file
  text: string;
  ends: string[];
  fresh: string;
}

// Keeps the text, or forgets what was kept (null); false when the storage
// refused.
export function writeKept(kept: Kept | null): boolean {
  try {
    if (kept === null) localStorage.removeItem(STORAGE_KEY);
    else localStorage.setItem(STORAGE_KEY, JSON.stringify(kept));
    return true;
  } catch {
    return false;
  }
}

// What was kept; null when nothing (usable) was.
export function readKept(): Kept | null {
  let kept: Kept | null = null;
  try {
    kept = JSON.parse(localStorage.getItem(STORAGE_KEY) ?? "null") as Kept | null;
  } catch {
    kept = null;
  }
  return kept === null || typeof kept.name !== "string" || kept.name === "" ? null : kept;
}

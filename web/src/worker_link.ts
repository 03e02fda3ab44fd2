// The page's end of the worker that runs the controller: one worker for every
// part of the page, each listening for the messages it cares about.
import type { FromWorker, ToWorker } from "./protocol";

export const worker = new Worker(new URL("./worker.js", import.meta.url), { type: "module" });

export const send = (message: ToWorker, transfer: Transferable[] = []) =>
  worker.postMessage(message, transfer);

type Listener = (message: FromWorker) => void;
const listeners: Listener[] = [];

export function onWorkerMessage(listener: Listener): void {
  listeners.push(listener);
}

worker.onmessage = (event: MessageEvent<FromWorker>) => {
  for (const listener of listeners) listener(event.data);
};

// Takes docs/web.png: the page after examples/ports.asm has run, with the
// panels in the views of the desktop's screenshot. Build first with
// scripts/web.sh --build; then: node web/screenshot.mjs
import { join } from "node:path";
import {
  answerDialog,
  chooseExample,
  click,
  launch,
  openPage,
  root,
  selectView,
  serve,
  waitForState,
} from "./tests/support.mjs";

const server = await serve();
const browser = await launch();
try {
  const page = await openPage(browser, server.url);
  await page.setViewport({ width: 680, height: 600 });
  await chooseExample(page, "ports.asm");
  await selectView(page, "Port A", "Leds");
  await selectView(page, "Port B", "7 Segment");
  await selectView(page, "Port C", "7 Segment + Dec2BCD Encoder");
  await selectView(page, "Port D", "Direct");
  await click(page, "Programm");
  await answerDialog(page, "Ok");
  await click(page, "Run");
  await waitForState(page, "idle");
  await page.evaluate(() => document.activeElement?.blur());
  await page.screenshot({ path: join(root, "docs/web.png") });
} finally {
  await browser.close();
  await server.close();
}

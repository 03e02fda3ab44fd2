// The texts the desktop and the page both show come from the C++
// (generated/shared_texts.ts); this fills in their values as the desktop does.

// The text with "%n" replaced by the n-th value (n from 1 to 9), in one pass,
// so a value that holds "%2" stays as it is. A "%n" without a value stays.
export function fillIn(text: string, ...values: (string | number)[]): string {
  return text.replace(/%([1-9])/g, (placeholder, n: string) =>
    Number(n) <= values.length ? String(values[Number(n) - 1]) : placeholder,
  );
}

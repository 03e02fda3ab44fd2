-- Neovim's own LSP client starts tavrin-lsp on a file with an error, waits
-- for the diagnostic (an event, with a generous cap), and writes each one's
-- line and message to the result file, read back through Neovim's API.
local server = os.getenv('TAVRIN_LSP')
local source = os.getenv('TAVRIN_SOURCE')
local result = os.getenv('TAVRIN_RESULT')

vim.cmd('edit ' .. vim.fn.fnameescape(source))
local buffer = vim.api.nvim_get_current_buf()
local config = { name = 'tavrin', cmd = { server }, root_dir = vim.fn.fnamemodify(source, ':h') }
local client
if vim.lsp.start then
  client = vim.lsp.start(config)
else
  -- Neovim before 0.8 starts and attaches in two steps.
  client = vim.lsp.start_client(config)
  vim.lsp.buf_attach_client(buffer, client)
end

-- Ends as soon as a diagnostic arrives, or the server has gone.
vim.wait(120000, function()
  return #vim.diagnostic.get(buffer) > 0 or vim.lsp.get_client_by_id(client) == nil
end, 20)
local arrived = #vim.diagnostic.get(buffer) > 0

local lines = {}
if arrived then
  for _, diagnostic in ipairs(vim.diagnostic.get(buffer)) do
    table.insert(lines, (diagnostic.lnum + 1) .. ': ' .. diagnostic.message)
  end
else
  lines = { 'no diagnostic arrived' }
end
vim.fn.writefile(lines, result)
vim.lsp.stop_client(client)
vim.cmd('qall!')

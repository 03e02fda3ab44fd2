// The page: the main window, and the workbench's parts beside it, each in a
// module of its own over the one worker.
import "./main_window";
import "./inspector";

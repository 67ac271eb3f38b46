#pragma once

// Exit status of solvane-ofd.
enum ExitCode {
    ExitOk = 0,
    ExitCannotOpen = 2,  // the file cannot be opened or is not an OFD package
    ExitUsage = 64,      // wrong usage
};

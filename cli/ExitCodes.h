#pragma once

// Exit status of solvane-ofd.
enum ExitCode {
    ExitOk = 0,
    ExitFailure = 1,     // part of the work failed (the rest was done)
    ExitCannotOpen = 2,  // the file cannot be opened or is not an OFD package
    // verify: no signature is invalid, but not all can be confirmed (unknown verdicts, no
    // signatures, an unreadable signature list, signature files or stamps it does not name)
    ExitUnconfirmed = 3,
    ExitUsage = 64,      // wrong usage
    // Wrong usage that the command has already explained in one line: the tool exits with
    // ExitUsage without printing the whole usage text.
    ExitUsageExplained = 1064,
};

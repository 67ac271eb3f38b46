#pragma once

#include <string>
#include <vector>

// solvane-ofd softkey create DIR --seal SEAL.esl --cert CERT --key KEY.pem --pin PIN
// solvane-ofd softkey demo DIR --pin PIN
int RunSoftKeyCommand(const std::vector<std::string>& args);

#pragma once

#include <string>
#include <utility>

namespace ofdAlg {

// How one check of a signature came out.
enum class CheckOutcome {
    Passed,
    Failed,
    NotApplicable,  // the check does not concern this signature (a seal check of a digital signature)
    NotMade,        // it concerns the signature but could not be made (no certificate to check with)
};

struct CheckResult {
    CheckOutcome outcome = CheckOutcome::NotMade;
    // One sentence for people: why it failed or was not made; what was found when it passed.
    std::string detail;

    static CheckResult Passed(std::string detail = {}) { return {CheckOutcome::Passed, std::move(detail)}; }
    static CheckResult Failed(std::string detail) { return {CheckOutcome::Failed, std::move(detail)}; }
    static CheckResult NotApplicable(std::string detail = {}) { return {CheckOutcome::NotApplicable, std::move(detail)}; }
    static CheckResult NotMade(std::string detail) { return {CheckOutcome::NotMade, std::move(detail)}; }
};

}  // namespace ofdAlg

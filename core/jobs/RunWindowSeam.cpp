#include "core/jobs/RunWindowSeam.h"

#include "core/jobs/Run.h"

namespace {

// Headless: a run shows nothing.
class NoRunWindows final : public RunWindowSeam {
public:
    void ShowWhenStarted(const std::shared_ptr<Run>&) override {}
};

}  // namespace

template <>
RunWindowSeam& Service<RunWindowSeam>::Default()
{
    static NoRunWindows none;
    return none;
}

std::shared_ptr<Run> WithWindows(std::shared_ptr<Run> run)
{
    if (run)
        RunWindowSeam::Get().ShowWhenStarted(run);
    return run;
}

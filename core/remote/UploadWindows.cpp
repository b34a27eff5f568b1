#include "core/remote/UploadWindows.h"

namespace {

class HeadlessUploadWindows final : public UploadWindows {
public:
    void Open(const std::shared_ptr<Run>&) override {}
};

}  // namespace

template <>
UploadWindows& Service<UploadWindows>::Default()
{
    static HeadlessUploadWindows windows;
    return windows;
}

#include "core/foundation/UsageEvents.h"

namespace {

class DroppedUsageEvents final : public UsageEvents {
public:
    void SendEvent(const wxString&, const wxString&, int) override {}
};

}  // namespace

template <>
UsageEvents& Service<UsageEvents>::Default()
{
    static DroppedUsageEvents events;
    return events;
}

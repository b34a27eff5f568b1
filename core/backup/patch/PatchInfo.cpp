#include "core/backup/patch/PatchInfo.h"

#include <limits>

#include <wx/xml/xml.h>

#include "core/backup/patch/XmlFile.h"
#include "core/common/SafeJoin.h"
#include "core/common/xml/XmlLoader.h"

namespace {

const wxString kRoot = "PatchInfo";
const wxString kPatchType = "PatchType";
const wxString kFinalFileSize = "FinalFileSize";
const wxString kPatchData = "PatchData";
const wxString kBinaryPatchData = "BinaryPatchData";
const wxString kOption = "option";
const wxString kPos = "pos";
const wxString kSize = "size";

wxString Number(std::uint64_t value)
{
    return wxString::Format("%llu", static_cast<unsigned long long>(value));
}

wxXmlNode* Append(wxXmlNode* root, const wxString& name)
{
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    root->AddChild(node);
    return node;
}

void AddPatchTypeElement(wxXmlNode* root, PatchType type)
{
    Append(root, kPatchType)->AddAttribute(kOption, PatchTypeName(type));
}

void AddFinalFileSizeElement(wxXmlNode* root, std::uint64_t size)
{
    Append(root, kFinalFileSize)->AddAttribute(kOption, Number(size));
}

void AddPatchDataElement(wxXmlNode* root, const PatchBlock& block)
{
    wxXmlNode* node = Append(root, kPatchData);
    node->AddAttribute(kPos, Number(block.pos));
    node->AddAttribute(kSize, Number(block.size));
}

void AddBinaryPatchDataElement(wxXmlNode* root, const wxString& dataPath)
{
    wxXmlNode* node = Append(root, kBinaryPatchData);
    node->AddAttribute(kOption, dataPath);
    MarkEscapedPaths(*node);
}

bool UsesBlocks(PatchType type)
{
    return type == PatchType::Constant || type == PatchType::ReductionNotEqual ||
           type == PatchType::IncreaseNotEqual;
}

PatchStatus Invalid(PatchError code, const wxString& detail)
{
    return PatchStatus::Failure(code, "patch information: " + detail);
}

}  // namespace

std::optional<std::uint64_t> ParseUInt64(const wxString& text)
{
    if (text.empty() || text.length() > 20)
        return std::nullopt;
    std::uint64_t value = 0;
    for (wxUniChar c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(c.GetValue() - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::unique_ptr<wxXmlDocument> PatchInfo::ToDocument() const
{
    auto document = std::make_unique<wxXmlDocument>();
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, kRoot);
    document->SetRoot(root);

    const auto addBlocks = [&] {
        for (const auto& block : blocks)
            AddPatchDataElement(root, block);
    };
    const auto addData = [&] {
        if (dataPath)
            AddBinaryPatchDataElement(root, *dataPath);
    };
    const auto addType = [&] { AddPatchTypeElement(root, type); };
    const auto addFinal = [&] {
        if (finalSize)
            AddFinalFileSizeElement(root, *finalSize);
    };

    switch (type) {
    case PatchType::Constant:
        addBlocks(), addData(), addType();
        break;
    case PatchType::ReductionEqual:
        addType(), addFinal();
        break;
    case PatchType::IncreaseEqual:
        addType(), addFinal(), addData();
        break;
    case PatchType::ReductionNotEqual:
    case PatchType::IncreaseNotEqual:
        addBlocks(), addData(), addType(), addFinal();
        break;
    }
    return document;
}

PatchStatus PatchInfo::Save(const wxString& path) const
{
    if (!SaveXmlFile(*ToDocument(), path))
        return PatchStatus::Failure(PatchError::StagingWriteFailed, "cannot write \"" + path + "\"");
    return {};
}

PatchResult<PatchInfo> PatchInfo::Load(const wxString& path)
{
    wxXmlDocument document;
    if (!LoadXmlFile(path, document))
        return {Invalid(PatchError::InfoUnreadable, "cannot load \"" + path + "\"")};
    return FromDocument(document);
}

PatchResult<PatchInfo> PatchInfo::FromBytes(std::string_view bytes, const wxString& name)
{
    // As LoadXmlFile: the depth limit, no size limit.
    wxXmlDocument document;
    if (LoadXmlDocument(bytes, document, {kMaxXmlDepth, 0}) != XmlLoadError::None)
        return {Invalid(PatchError::InfoUnreadable, "cannot load \"" + name + "\"")};
    return FromDocument(document);
}

PatchResult<PatchInfo> PatchInfo::FromDocument(const wxXmlDocument& document)
{
    const wxXmlNode* root = document.GetRoot();
    if (!root || root->GetName() != kRoot)
        return {Invalid(PatchError::InfoUnreadable, "the root element is not PatchInfo")};

    PatchInfo info;
    std::optional<PatchType> type;
    std::optional<std::uint64_t> finalSize;
    std::optional<wxString> dataPath;
    for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString& name = child->GetName();
        if (name == kPatchType) {
            if (!type)
                type = PatchTypeFromName(child->GetAttribute(kOption));
        } else if (name == kFinalFileSize) {
            if (!child->HasAttribute(kOption))
                return {Invalid(PatchError::MalformedInfo, "FinalFileSize without option")};
            const auto value = ParseUInt64(child->GetAttribute(kOption));
            if (!value)
                return {Invalid(PatchError::BadNumber, "FinalFileSize \"" + child->GetAttribute(kOption) + "\"")};
            if (finalSize && *finalSize != *value)
                return {Invalid(PatchError::MalformedInfo, "two different FinalFileSize values")};
            finalSize = value;
        } else if (name == kPatchData) {
            if (!child->HasAttribute(kPos) || !child->HasAttribute(kSize))
                return {Invalid(PatchError::MalformedInfo, "PatchData without pos or size")};
            const auto pos = ParseUInt64(child->GetAttribute(kPos));
            const auto size = ParseUInt64(child->GetAttribute(kSize));
            if (!pos || !size)
                return {Invalid(PatchError::BadNumber, "PatchData pos \"" + child->GetAttribute(kPos) +
                                                           "\" size \"" + child->GetAttribute(kSize) + "\"")};
            info.blocks.push_back({*pos, *size});
        } else if (name == kBinaryPatchData) {
            if (!child->HasAttribute(kOption))
                return {Invalid(PatchError::MalformedInfo, "BinaryPatchData without option")};
            const wxString value = ReadStoredPath(*child, kOption);
            if (dataPath && *dataPath != value)
                return {Invalid(PatchError::MalformedInfo, "two different BinaryPatchData paths")};
            dataPath = value;
        }
    }
    if (!type)
        return {Invalid(PatchError::UnknownPatchType, "no PatchType names a known type")};

    info.type = *type;
    const bool blocks = UsesBlocks(info.type);
    if (!blocks)
        info.blocks.clear();
    if (info.type != PatchType::Constant && !finalSize)
        return {Invalid(PatchError::MalformedInfo, PatchTypeName(info.type) + " without FinalFileSize")};
    // A Constant patch needs none; one given must still agree with the target (the applier checks).
    info.finalSize = finalSize;
    const bool needsData = info.type == PatchType::IncreaseEqual || (blocks && !info.blocks.empty());
    if (needsData) {
        if (!dataPath)
            return {Invalid(PatchError::MalformedInfo, PatchTypeName(info.type) + " without BinaryPatchData")};
        if (!SafeJoin("/", *dataPath))
            return {Invalid(PatchError::UnsafePath, "unsafe BinaryPatchData \"" + *dataPath + "\"")};
        info.dataPath = dataPath;
    } else if (blocks) {
        info.dataPath = dataPath;  // kept as written, never opened
    }

    std::uint64_t end = 0;
    for (const auto& block : info.blocks) {
        if (block.pos < end || block.size > std::numeric_limits<std::uint64_t>::max() - block.pos)
            return {Invalid(PatchError::BlockOutOfRange, "blocks overlap or are out of order")};
        end = block.pos + block.size;
        if (info.finalSize && end > *info.finalSize)
            return {Invalid(PatchError::BlockOutOfRange, "a block ends past FinalFileSize")};
    }
    return {{}, std::move(info)};
}

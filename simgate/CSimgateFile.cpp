/*
 * Reads and writes the records of MDI.xml, each public member on a fresh XmlDocument. Load checks
 * that the file opens and parses, and SelectModel finds a "Modell" entry. The member then reads
 * texts into the record, or sets them and saves the whole document. Nothing is kept between calls,
 * so every call sees the file as it is on disk. Writes only change elements that exist; a field
 * with no element is neither read nor created.
 */
#include "CSimgateFile.h"

#include "XmlDocument.h"

#include "platform/MessageService.h"
#include "platform/Numbers.h"

#include <fstream>
#include <vector>

namespace {

const char* const kRoot = "Root_Element";
const char* const kModel = "Modell";
const char* const kNumber = "Nummer";
const char* const kName = "Name";

// Every "Modell" element of every root, in document order.
std::vector<XmlNode> allModels(const XmlDocument& document)
{
    std::vector<XmlNode> models;
    for (const XmlNode& root : document.selectAll(kRoot))
        for (const XmlNode& model : root.selectNodes(kModel))
            models.push_back(model);
    return models;
}

// The last child of that name under any of the nodes, or a null node.
XmlNode lastChild(const std::vector<XmlNode>& parents, const char* name)
{
    // Later matches overwrite earlier ones, so the last child in document order is returned.
    XmlNode found;
    for (const XmlNode& parent : parents)
        for (const XmlNode& child : parent.selectNodes(name))
            found = child;
    return found;
}

int readNumber(const XmlNode& node)
{
    return static_cast<int>(platform::Numbers::parseInt(node.text()));
}

} // namespace

std::string CSimgateFile::Path() const
{
    return m_folder + kFileName;
}

bool CSimgateFile::Load(XmlDocument& document)
{
    std::ifstream check;
    // With no folder the stream is never opened, so the same box as for a missing file appears.
    if (!m_folder.empty())
        check.open(Path(), std::ios::binary);
    if (!check.is_open()) {
        platform::messageBox("Fehler beim Oeffnen der MDI-Datei!", m_caption);
        return false;
    }
    // The stream only tests that the file opens; the document reads it again by path.
    check.close();
    if (!document.load(Path())) {
        ShowXmlParseError(document);
        return false;
    }
    return true;
}

bool CSimgateFile::ReadWriteTargetData(int mode, CSimgateFileData_TARGET* target)
{
    if (!target)
        return false;
    XmlDocument document;
    if (!Load(document))
        return false;
    const std::vector<XmlNode> roots = document.selectAll(kRoot);
    struct Field {
        const char* element;
        layoutor::FixedText<100>& text;
    } fields[] = {{"Target-IP", target->chTargetIP},
                  {"User", target->chUser},
                  {"Password", target->chPassword},
                  {"TargetPath", target->chTargetPath}};
    for (Field& field : fields) {
        if (mode == 1) {
            if (const XmlNode node = lastChild(roots, field.element))
                field.text = node.text();
            continue;
        }
        // Writing sets every element of that name under every root. With no such element nothing
        // is written for the field, and the file is still saved.
        for (const XmlNode& root : roots)
            for (XmlNode node : root.selectNodes(field.element))
                if (!node.setText(field.text.view()))
                    return false;
    }
    // Reading never saves; writing saves only when every setText succeeded.
    return mode == 1 || document.save(Path());
}

int CSimgateFile::GetNumberOfModels()
{
    XmlDocument document;
    if (!Load(document))
        return -1;
    const std::vector<XmlNode> roots = document.selectAll(kRoot);
    // Only the first root's models are counted here, while positions in SelectModel count the
    // models of every root together.
    return roots.empty() ? 0 : static_cast<int>(roots.front().selectNodes(kModel).size());
}

XmlNode CSimgateFile::SelectModel(const XmlDocument& document, bool byNumber, int number,
                                  int position) const
{
    const std::vector<XmlNode> models = allModels(document);
    if (!byNumber)
        return position >= 1 && position <= static_cast<int>(models.size()) ? models[position - 1]
                                                                             : XmlNode();
    // By number, the first entry whose last "Nummer" parses to number wins. Entries without
    // "Nummer" never match.
    for (const XmlNode& model : models) {
        const XmlNode numberNode = lastChild({model}, kNumber);
        if (numberNode && readNumber(numberNode) == number)
            return model;
    }
    return XmlNode();
}

bool CSimgateFile::ReadWriteModelData(int mode, CSimgateFileData_MODEL* model, bool byNumber,
                                      int number, int position)
{
    if (!model)
        return false;
    XmlDocument document;
    if (!Load(document))
        return false;
    const XmlNode selected = SelectModel(document, byNumber, number, position);
    if (!selected)
        return false;
    if (mode == 1) {
        if (const XmlNode name = lastChild({selected}, kName))
            model->chName = name.text();
        if (const XmlNode nummer = lastChild({selected}, kNumber))
            model->nNummer = readNumber(nummer);
        return true;
    }
    if (byNumber)
        model->nNummer = number;
    for (XmlNode name : selected.selectNodes(kName))
        if (!name.setText(model->chName.view()))
            return false;
    for (XmlNode nummer : selected.selectNodes(kNumber))
        if (!nummer.setText(std::to_string(model->nNummer)))
            return false;
    return document.save(Path());
}

bool CSimgateFile::DeleteModelData(bool byNumber, int number, int position)
{
    XmlDocument document;
    if (!Load(document))
        return false;
    const XmlNode selected = SelectModel(document, byNumber, number, position);
    if (!selected)
        return false;
    // When the whole file holds fewer than two entries, the selected one is kept and reset to the
    // defaults.
    if (allModels(document).size() < 2) {
        // The last entry stays, with the defaults.
        for (XmlNode name : selected.selectNodes(kName))
            name.setText(CSimgateFileData_MODEL::kDefaultName);
        for (XmlNode nummer : selected.selectNodes(kNumber))
            nummer.setText(std::to_string(CSimgateFileData_MODEL::kDefaultNumber));
    } else if (!selected.parent().removeChild(selected)) {
        return false;
    }
    return document.save(Path());
}

bool CSimgateFile::AddModelData(int number)
{
    XmlDocument document;
    if (!Load(document))
        return false;
    const std::vector<XmlNode> models = allModels(document);
    if (models.empty())
        return false;
    XmlNode entry;
    const XmlNode firstNumber = lastChild({models.front()}, kNumber);
    // Only a lone entry whose number is still -99 is reused. A lone entry without "Nummer" gets a
    // copy instead.
    if (models.size() < 2 && firstNumber && readNumber(firstNumber) == CSimgateFileData_MODEL::kDefaultNumber) {
        entry = models.front();
    } else {
        XmlNode before;
        // Entries are taken as sorted by falling number. With 5, 3, 1 and number 4, the copy goes
        // before 3, giving 5, 4, 3, 1. With no smaller number, before stays null and the copy goes
        // under the last entry's parent.
        for (const XmlNode& model : models) {
            const XmlNode nummer = lastChild({model}, kNumber);
            if (nummer && readNumber(nummer) < number) {
                before = model;
                break;
            }
        }
        XmlNode parent = before ? before.parent() : models.back().parent();
        entry = parent.insertCopyBefore(models.front(), before);
        if (!entry)
            return false;
    }
    // The new entry is a copy of the first entry. Each "Nummer" and "Name" in it is then
    // overwritten.
    for (XmlNode nummer : entry.selectNodes(kNumber))
        nummer.setText(std::to_string(number));
    for (XmlNode name : entry.selectNodes(kName))
        name.setText(CSimgateFileData_MODEL::kDefaultName);
    return document.save(Path());
}

/*
 * Keeps the state of an open project: the declarations opened on the engine context, a tree of
 * declaration, appendix and additional-form nodes with fill states, the lock on the project file
 * and the taxpayer's store of earlier data. Adding a declaration opens it on the context, builds
 * its nodes, fills requisites and default periods, and offers to recalculate the forms its
 * formulas draw from. Removing a declaration clears and closes its forms through engine_. The
 * marking methods keep node states, and the marks lists of each declaration's main sheet, in step
 * with the counters of filled values. engine_ is used without a null check, so it must be set
 * before recalculation, removal or a refreshing requisite fill runs.
 */
#include "project/project.h"

#include "engine/calculation.h"
#include "engine/form_operations.h"

#include "catalogue/catalogue.h"
#include "common/clock.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "project/project_lock.h"
#include "project/project_texts.h"
#include "taxpayers/faces.h"
#include "taxpayers/requisites.h"

#include <QFileInfo>

#include <set>
#include <utility>

namespace formia {

namespace {

// Three digits with leading zeros: 7 becomes "007".
QString three(int n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

bool isSheet(const FieldDef &f)
{
    return f.perSheet;
}

} // namespace

Project::Project(Catalogue &cat) : cat_(cat), context_(cat)
{
    // Every open form is closed and the catalogue released before the year changes, so nothing
    // stays open on the previous year's catalogue; groups and declarations are then reloaded for
    // the new year.
    selectTaxYear = [this](int year) {
        context_.closeAll();
        cat_.releaseAll();
        cat_.setTaxYear(year);
        cat_.loadGroups();
        cat_.loadDeclarations();
        return true;
    };
}

Project::~Project() = default;

// On failure, holder receives the current holder and any lock held before is kept. On success the
// new lock replaces it.
bool Project::lockFile(const QString &projectFile, int waitMs, QString *holder)
{
    auto lock = std::make_unique<ProjectLock>(projectFile);
    if (!lock->acquire(waitMs)) {
        if (holder)
            *holder = lock->holder();
        return false;
    }
    lock_ = std::move(lock);
    return true;
}

bool Project::holdsLockOf(const QString &projectFile) const
{
    // QFileInfo resolves a relative project path against the current directory before ".lock" is
    // appended.
    return lock_ && lock_->lockFileName() == QFileInfo(projectFile).absoluteFilePath() + QStringLiteral(".lock");
}

std::unique_ptr<ProjectLock> Project::releaseLock()
{
    // Ownership passes to the caller and lock_ becomes null; takeLock hands a lock back.
    return std::move(lock_);
}

void Project::takeLock(std::unique_ptr<ProjectLock> lock)
{
    lock_ = std::move(lock);
}

const Face *Project::currentFace() const
{
    return faces_ ? faces_->currentFace() : nullptr;
}

std::vector<int> Project::formNumbers() const
{
    return context_.openDeclarations();
}

int Project::versionOf(int declaration) const
{
    const int v = context_.openVersion(declaration);
    // Open versions above 9 are short years: 23 becomes 2023, while 0..9 are returned unchanged.
    return v > 9 ? v + 2000 : v;
}

bool Project::appendixAvailable(int declaration, int appendix) const
{
    const int i = cat_.appendixIndex(declaration, appendix);
    // An appendix is unavailable when the catalogue lacks it, marks it not ready, or gives it no
    // page fields.
    if (i < 0 || std::as_const(cat_).appendices(declaration)[size_t(i)].notReady)
        return false;
    return !std::as_const(cat_).fieldDefs(FormKind::Page, declaration, appendix).empty();
}

bool Project::additionalFormAvailable(int declaration, int appendix, const QString &lineList) const
{
    for (const FieldDef &f : std::as_const(cat_).fieldDefs(FormKind::Additional, declaration, appendix))
        if (f.lineKey == lineList)
            return true;
    return false;
}

QString Project::additionalFormTitle(int declaration, int appendix, const QString &lineList) const
{
    for (const FieldDef &f : std::as_const(cat_).fieldDefs(FormKind::Additional, declaration, appendix)) {
        // The title is the first label of the line list that has no line number and sits at labelX
        // 0, skipping general-information headings; its line breaks become spaces. An empty text
        // means no such label exists.
        if (f.lineKey != lineList || !f.lineNo.isEmpty() || f.labelX != 0 || f.label.isEmpty())
            continue;
        if (f.label.contains(QStringLiteral("Общая информация")) ||
            f.label.contains(QLatin1String("General Information")))
            continue;
        QString t = f.label;
        t.replace(QLatin1String("\r\n"), QLatin1String(" "));
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        t.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return t.trimmed();
    }
    return {};
}

// Adds one root for the declaration, a child for each of its appendices, and under each appendix a
// node for each of its additional forms.
void Project::buildNodes(int declarationIndex)
{
    const Declaration &dec = cat_.declarations()[size_t(declarationIndex)];
    const int n = dec.number;
    ProjectNode *root = tree_.addRoot(dec.name);
    for (const Appendix &p : std::as_const(cat_).appendices(n)) {
        const bool ok = appendixAvailable(n, p.appendix);
        ProjectNode *child = tree_.addChild(root, appendixNodeText(p.appendix, p.name), ok ? StEmpty : StNone);
        for (const AdditionalForm &d : std::as_const(cat_).additionalForms(n)) {
            if (d.appendix != p.appendix)
                continue;
            const bool dopOk = !p.notReady && additionalFormAvailable(n, p.appendix, d.lineList);
            tree_.addChild(child,
                           additionalNodeText(makeAdditionalKey(n, p.appendix, d.lineList),
                                              additionalFormTitle(n, p.appendix, d.lineList)),
                           dopOk ? StEmpty : StNone);
            // An appendix with no page fields of its own still becomes StEmpty when one of its
            // additional forms is available.
            if (dopOk)
                tree_.setState(child, StEmpty);
        }
    }
}

bool Project::addDeclaration(int declarationIndex)
{
    if (declarationIndex < 0 || declarationIndex >= int(cat_.declarations().size()))
        return false;
    const Declaration dec = cat_.declarations()[size_t(declarationIndex)];
    const int n = dec.number;
    if (n < 0 || n > kMaxDeclaration)
        return false;
    // A name ending in "--" marks a form that is not ready; in authoring mode it is opened without
    // asking.
    if (dec.name.endsWith(QLatin1String("--")) && !authoring) {
        const QString text = QStringLiteral("Данная форма временно не предназначена для заполнения,\r\n"
                                            "т.к. не полностью соответствует оригинальным формам.\r\n\r\n"
                                            "Продолжить загрузку?");
        if (askWarningYesNo(text, 1, QStringLiteral("Форма ") + three(n) + QStringLiteral(" не готова")) != Answer::Yes)
            return false;
    }
    // An already open declaration is only selected, and false tells the caller that nothing was
    // added.
    if (context_.isOpen(n)) {
        if (ProjectNode *root = tree_.findRoot(n))
            tree_.selectedIndex = tree_.absoluteIndex(root);
        return false;
    }
    // Adding the first form to an empty project does not mark it unsaved; adding any later form
    // does.
    const bool hadNodes = !tree_.isEmpty();
    // A new project belongs to the current taxpayer: its earlier quarters are read before
    // anything can be carried into them or written.
    if (storeKey.isEmpty())
        useStoreOf(currentFace() ? currentFace()->rnn : QString());
    // The declaration must be opened before the fills below, since fillRequisites returns early
    // for a declaration that is not open.
    context_.openDeclaration(n, dec.version);
    buildNodes(declarationIndex);
    if (!manualRequisites)
        fillRequisites(n);
    // The first appendix of the new declaration becomes the selected node.
    if (ProjectNode *root = tree_.findRoot(n); root && !root->children.empty())
        tree_.selectedIndex = tree_.absoluteIndex(root->children.front().get());
    if (hadNodes)
        saved = false;
    fillDefaultPeriods(n);
    recalcLinkedForms(declarationIndex);
    return true;
}

void Project::fillDefaultPeriods(int declaration)
{
    const QDate today = currentDate();
    forEachFieldValue(context_, declaration, [&](const FieldDef &f, FieldValue &v) {
        // Only empty period fields without a predefined value are filled, and only those whose
        // line number is a single digit 1..9.
        if (!isPeriod(f.tag) || !f.predefined.isEmpty() || !v.value.isEmpty())
            return;
        if (f.lineNo.size() != 1 || f.lineNo[0] < QLatin1Char('1') || f.lineNo[0] > QLatin1Char('9'))
            return;
        // The year is the catalogue's tax year. The month is today's, padded to the field length
        // (length 2 in March gives "03"), and any other period tag gets today's quarter: May gives
        // (5-1)/3+1 = 2.
        if (f.tag == FieldTag::Year)
            v.value = QString::number(cat_.taxYear());
        else if (f.tag == FieldTag::Month)
            v.value = QStringLiteral("%1").arg(today.month(), qMax<int>(f.length, 1), 10, QLatin1Char('0'));
        else
            v.value = QString::number((today.month() - 1) / 3 + 1);
    });
}

// Scans the new declaration's formulas for "NNN." of every other open declaration and reads the
// next two characters as an appendix: "200.01" yields (200, 1). Each pair is recalculated once,
// hidden, after the user agrees, and every node is then re-marked.
void Project::recalcLinkedForms(int declarationIndex)
{
    const int n = cat_.declarations()[size_t(declarationIndex)].number;
    const std::vector<int> others = formNumbers();
    std::vector<std::pair<int, int>> referenced;
    std::set<std::pair<int, int>> seen;
    forEachFieldValue(context_, n, [&](const FieldDef &f, FieldValue &) {
        if (f.formula.isEmpty() || f.fieldKind == FieldKind::Marks)
            return;
        for (int other : others) {
            if (other == n)
                continue;
            const QString needle = three(other) + QLatin1Char('.');
            for (qsizetype at = f.formula.indexOf(needle); at >= 0; at = f.formula.indexOf(needle, at + 1)) {
                bool ok = false;
                // When the two characters after the dot are not digits, the reference is skipped.
                const int pril = f.formula.mid(at + needle.size(), 2).toInt(&ok);
                if (ok && seen.insert({other, pril}).second)
                    referenced.emplace_back(other, pril);
            }
        }
    });
    if (referenced.empty())
        return;
    const QString text = QStringLiteral("Некоторые ячейки приложений формы ") + three(n) +
                         QStringLiteral(" должны быть рассчитаны в зависимости от значений ") +
                         QStringLiteral("ячеек форм уже имеющихся в списке.\r\n\r\n") +
                         QStringLiteral("Произвести пересчёт ячеек добавляемой формы ") +
                         QStringLiteral("(это может занять некоторое время)?");
    if (askConfirmation(text, QStringLiteral("Добавление формы в список")) != Answer::Yes)
        return;
    for (const auto &[other, pril] : referenced)
        engine_->recalcFormHidden(FormId::page(other, pril), versionOf(other));
    markAllForms();
}

bool Project::removeDeclaration(int declaration, bool ask)
{
    ProjectNode *root = tree_.findRoot(declaration);
    if (!root)
        return false;
    if (ask) {
        const QString text =
            QStringLiteral(
                "Удаление декларации (заявления, расчёта) из списка заполнения приведёт к потере всех данных "
                "удалённых форм. Данные других форм, полученные из удаляемых форм будут удалены и "
                "пересчитаны.\r\rЕсли в списке содержится более одной декларации, удаление может занять "
                "длительное время, требуемое для пересчёта всех сумм.\r\n\r\nУдалить из списка заполнения "
                "все приложения формы ") +
            rootFirstWord(root->text) + QLatin1Char('?');
        if (askWarningYesNo(text, 2, QStringLiteral("Удаление декларации из списка")) != Answer::Yes)
            return false;
    }
    // Hidden clearing happens only when other declarations remain, and only for appendices and
    // additional forms that have a fill state; every window of the declaration is closed either
    // way.
    const bool others = tree_.rootCount() > 1;
    const int version = versionOf(declaration);
    for (const auto &c : root->children) {
        const int p = appendixNodeNumber(c->text);
        if (others && c->state != StEmpty && c->state != StNone)
            engine_->clearFormHidden(FormId::page(declaration, p), version);
        engine_->closeFormWindows(FormId::page(declaration, p));
        for (const auto &g : c->children) {
            QString lines;
            parseAdditionalKey(additionalNodeKey(g->text), nullptr, nullptr, &lines);
            if (others && g->state != StEmpty && g->state != StNone)
                engine_->clearFormHidden(FormId::of(declaration, p, lines), version);
            engine_->closeFormWindows(FormId::of(declaration, p, lines));
        }
    }
    // The root is found by pointer identity before it is removed. The declaration is closed on the
    // context after that, and the selection and scroll are reset to the top.
    for (int i = 0; i < tree_.rootCount(); ++i)
        if (tree_.root(i) == root) {
            tree_.removeRoot(i);
            break;
        }
    context_.closeDeclaration(declaration);
    tree_.selectedIndex = 0;
    tree_.topIndex = 0;
    saved = false;
    return true;
}

void Project::useStoreOf(const QString &key)
{
    storeKey = key;
    // The store is loaded from under the catalogue root for the given key; an empty key is used
    // when no taxpayer is current.
    context_.lastData.load(cat_.root(), key);
}

void Project::clear()
{
    context_.closeAll();
    // The next project names its own taxpayer; a reload of the same project keeps its store.
    if (!reloading) {
        storeKey.clear();
        context_.lastData.clear();
        incomplete = false;
        readOnly = false;
        lock_.reset();
    }
    otherMembers.clear();
    tree_.clear();
    path.clear();
    setSaved();
    open = false;
}

bool Project::appendixHasData(int declaration, int appendix) const
{
    // Counters are looked up by the appendix's catalogue index; missing counters count as no data.
    const FormCounters *r =
        context_.values.counters(FormKind::Page, declaration, cat_.appendixIndex(declaration, appendix));
    return r && (r->filledOwn > 0 || r->filledOther > 0);
}

// The list holds two-digit appendix numbers, each followed by "|", kept sorted and without
// duplicates. Turning 1 on in "03|" gives "01|03|"; turning 3 off in "03|" gives "". The padding
// makes text order equal numeric order for 0..99.
QString markListWith(const QString &list, int appendix, bool on)
{
    QStringList items = list.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    const QString num = QStringLiteral("%1").arg(appendix, 2, 10, QLatin1Char('0'));
    if (on) {
        if (!items.contains(num))
            items.append(num);
    } else {
        items.removeAll(num);
    }
    items.sort();
    QString out;
    for (const QString &s : std::as_const(items))
        out += s + QLatin1Char('|');
    return out;
}

void Project::updateAppendixMarks(int declaration, int appendix, bool hasData)
{
    // The main sheet does not mark itself.
    if (appendix <= 0)
        return;
    const auto &list = std::as_const(cat_).fieldDefs(FormKind::Page, declaration, 0);
    if (list.empty())
        return;
    // Every marks field on the main sheet (appendix 0) gets the same update.
    auto &values = *context_.values.list(FormKind::Page, declaration, 0);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].fieldKind == FieldKind::Marks)
            values[i].value = markListWith(values[i].value, appendix, hasData);
}

void Project::markNode(ProjectNode *node, int declaration, int appendix, bool force)
{
    // Filled and printed states are kept unless forced.
    if (!force && (node->state == StFilled || node->state == StPrinted))
        return;
    bool has = false;
    // For an appendix that continues another (a numeric sourceForm above 0), the main sheet's
    // marks record the continued appendix and whether it has data, while the node's own state
    // follows its own data.
    if (node->level() == 1) {
        has = appendixHasData(declaration, appendix);
        int mark = appendix;
        bool markHas = has;
        const int i = cat_.appendixIndex(declaration, appendix);
        if (i >= 0) {
            bool ok = false;
            const int continued = std::as_const(cat_).appendices(declaration)[size_t(i)].sourceForm.toInt(&ok);
            if (ok && continued > 0) {
                mark = continued;
                markHas = appendixHasData(declaration, continued);
            }
        }
        updateAppendixMarks(declaration, mark, markHas);
    } else {
        QString lines;
        parseAdditionalKey(additionalNodeKey(node->text), nullptr, nullptr, &lines);
        const int i = cat_.additionalFormIndex(declaration, appendix, lines);
        if (const FormCounters *r = context_.values.counters(FormKind::Additional, declaration, i))
            has = r->filledOwn > 0 || r->filledOther > 0;
    }
    // An unavailable node (StNone) keeps that state.
    if (node->state != StNone)
        tree_.setState(node, has ? StDraft : StEmpty);
}

void Project::markAllForms(int declaration, int appendix, const QString &lineList)
{
    for (int r = 0; r < tree_.rootCount(); ++r) {
        ProjectNode *root = tree_.root(r);
        const int n = rootDeclaration(root->text);
        for (const auto &c : root->children) {
            const int p = appendixNodeNumber(c->text);
            // Only when a declaration is given is one node forced: the appendix itself when
            // lineList is empty, otherwise the additional form whose key matches below.
            markNode(c.get(), n, p, declaration > 0 && n == declaration && p == appendix && lineList.isEmpty());
            for (const auto &g : c->children) {
                const bool given = declaration > 0 && !lineList.isEmpty() &&
                                   additionalNodeKey(g->text) == makeAdditionalKey(declaration, appendix, lineList);
                markNode(g.get(), n, p, given);
            }
        }
    }
}

void Project::markForm(int declaration, int appendix, const QString &lineList, int state, bool fromWindow, bool alt)
{
    if (lineList.isEmpty()) {
        ProjectNode *node = tree_.findAppendix(declaration, appendix);
        if (node) {
            if (node->state != StNone)
                tree_.setState(node, state);
            // With alt, a draft or filled state spreads to the appendix's available additional
            // forms.
            if (alt && (state == StDraft || state == StFilled))
                for (const auto &g : node->children)
                    if (g->state != StNone)
                        tree_.setState(g.get(), state);
            updateAppendixMarks(declaration, appendix, state != StEmpty);
        }
    } else if (ProjectNode *node = tree_.findAdditionalForm(makeAdditionalKey(declaration, appendix, lineList))) {
        if (node->state != StNone)
            tree_.setState(node, state);
        // A draft typed in the window of an additional form also makes its appendix a draft and
        // adds that appendix to the main sheet's marks.
        if (fromWindow && state == StDraft && node->parent) {
            if (node->parent->state != StNone)
                tree_.setState(node->parent, StDraft);
            updateAppendixMarks(declaration, appendixNodeNumber(node->parent->text), true);
        }
    }
    // The project is marked unsaved even when no node matched.
    saved = false;
}

void Project::markForm(const QString &key, const QString &pril, bool isDop, int state)
{
    int n = 0, p = 0;
    QString lines;
    // For an additional form the key encodes declaration, appendix and line list, and an
    // unparsable key changes nothing; otherwise key and pril are plain numbers.
    if (isDop) {
        if (!parseAdditionalKey(key, &n, &p, &lines))
            return;
        markForm(n, p, lines, state, true);
    } else {
        markForm(key.toInt(), pril.toInt(), {}, state);
    }
}

int Project::fillState(int declaration, int appendix, const QString &lineList) const
{
    const ProjectNode *node = lineList.isEmpty()
                                  ? tree_.findAppendix(declaration, appendix)
                                  : tree_.findAdditionalForm(makeAdditionalKey(declaration, appendix, lineList));
    // A form without a node reads as empty.
    return node ? node->state : StEmpty;
}

void Project::updateNotAvailableState(ProjectNode *node, bool reset)
{
    // Roots and additional-form nodes whose key does not parse are left as they are.
    if (!node || !node->parent)
        return;
    int declaration = 0, appendix = -1;
    if (node->level() == 1) {
        declaration = rootDeclaration(node->parent->text);
        appendix = appendixNodeNumber(node->text);
    } else if (!parseAdditionalKey(additionalNodeKey(node->text), &declaration, &appendix, nullptr)) {
        return;
    }
    const int i = cat_.appendixIndex(declaration, appendix);
    // A not-ready appendix forces StNone; otherwise the state is reset to StEmpty only when asked.
    if (i >= 0 && std::as_const(cat_).appendices(declaration)[size_t(i)].notReady)
        tree_.setState(node, StNone);
    else if (reset)
        tree_.setState(node, StEmpty);
}

QString Project::mainFormNumber() const
{
    // An empty project has no main form number.
    return tree_.isEmpty() ? QString() : rootFirstWord(tree_.root(0)->text);
}

QString Project::caption() const
{
    const QString name = path.isEmpty() ? QStringLiteral("Без имени") : QFileInfo(path).fileName();
    return QStringLiteral("Заполнение - [") + name + QLatin1Char(']');
}

QString Project::closeQuestion() const
{
    QString q = QStringLiteral("Сохранить проект?");
    // After an explicit save, a form's later changes are what the question is about: say which.
    if (!unsavedForms.isEmpty())
        q += QStringLiteral("\r\n\r\nНе сохранены изменения в формах: ") + unsavedForms.join(QStringLiteral(", "));
    // A save writes "<path>.tax6": the question names that file.
    if (!path.isEmpty())
        q += QStringLiteral("\r\n\r\nСуществующие в файле данные будут перезаписаны:\r\n") + path +
             QStringLiteral(".tax6");
    return q;
}

QString setFace(const Face &face, FieldTag tag, int st, int length)
{
    return requisiteValue(face, tag, st, length);
}

void Project::fillRequisites(int declaration, bool refresh)
{
    if (!context_.isOpen(declaration))
        return;
    const Face *face = currentFace();
    if (!face)
        return;
    // Only requisite fields are written. Of the per-sheet ones, only the tax authority is filled,
    // and it goes on sheet 1.
    forEachFieldValue(context_, declaration, [&](const FieldDef &f, FieldValue &v) {
        if (!isRequisite(f.tag))
            return;
        if (isSheet(f)) {
            if (f.tag != FieldTag::TaxAuthority)
                return;
            // Sheet 1 is entry 1: entry 0 is the total.
            while (v.values.size() < 2)
                v.values.append(QString());
            v.values[1] = face->taxAuthority;
            // Trailing empty entries are dropped, so an empty tax authority in a list of two empty
            // entries leaves no entries at all.
            while (!v.values.isEmpty() && v.values.last().isEmpty())
                v.values.removeLast();
            return;
        }
        v.value = setFace(*face, f.tag, f.requisitePart(), f.length);
    });
    // With refresh, the engine is told that the declaration's values were replaced.
    if (refresh)
        engine_->valuesReplaced(declaration);
}

void Project::fillAllRequisites()
{
    // Fills requisites for every open declaration; without a current taxpayer nothing changes.
    for (int n : formNumbers())
        fillRequisites(n);
}

} // namespace formia

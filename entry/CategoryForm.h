#pragma once

#include "entry/CategoryCatalogue.h"
#include "entry/CategoryLayout.h"
#include "entry/PersonRecords.h"
#include "entry/SubRecordModel.h"

#include <QList>
#include <QVariantMap>
#include <QWidget>

#include <optional>

struct AppContext;
class BasicPanel;
class QLabel;
class QTabWidget;
class QToolButton;
class RecordPage;
class SubRecordGrid;

// The entry window of one category: one person at a time, its basic information on page A and
// its sub-records on the pages after it. Everything category-specific comes from the
// CategoryDef and the CategoryLayout.
class CategoryForm : public QWidget {
    Q_OBJECT
public:
    using Mode = PersonMode;

    CategoryForm(AppContext &ctx, const CategoryDef &def, const CategoryLayout &layout, QWidget *parent = nullptr);

    const CategoryDef &categoryDef() const { return m_def; }
    Mode EditMode() const { return m_editMode; }
    QString LoadedIdCard() const { return m_loadedIdCard; }
    // RYID of the person on screen; 0 for a person not yet stored.
    qint64 PersonId() const { return m_personId; }
    bool DateTyped() const { return m_dateTyped; }

    BasicPanel *basicPanel() const { return m_basic; }
    QTabWidget *pageControl() const { return m_pages; }
    // The dataset of page k (1 = page B); nullptr outside 1..n.
    SubRecordModel *subRecords(int page) const;
    SubRecordGrid *grid(int page) const;
    RecordPage *recordPage(int page) const;

    // Engine routines.
    void ResetForm();
    void LoadPerson(const QString &number);
    void OpenSubRecords(qint64 personId);
    bool ValidateForSave();
    // Writes the person and its pending sub-record rows through PersonRecords; false (with the
    // reason in *error) when any statement failed, in which case nothing was kept.
    bool SavePerson(const QString &number, QString *error = nullptr);
    void DeletePerson(const QString &number);
    bool IsModified() const;
    // What BtnSel does with the person chosen in the search dialog: loads it by its RYID and
    // opens its sub-records.
    void showChosenPerson(qint64 personId);
    // Shows the stored person at page (0 = page A) with the control focus focused; on a grid
    // page the grid's row serialId, at its column. Unsaved input of another person is saved
    // first when the operator agrees; false (nothing changed) when the operator keeps it.
    bool showPersonAt(qint64 personId, int page, const QString &focus, const QString &column, qint64 serialId);

public slots:
    void BtnNewClick();
    void BtnSaveClick();
    void BtnDelClick();
    void BtnSelClick();
    // 打印登记表: the preview of the person's sheet, once the form holds nothing unsaved.
    void BtnPrintClick();
    void BtnCloseClick();
    void Edit_IDCARDExit();

signals:
    // BtnClose hid the form.
    void formClosed();

protected:
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Page {
        TabKind kind = TabKind::Grid;
        SubRecordModel *model = nullptr;
        SubRecordGrid *grid = nullptr;
        RecordPage *record = nullptr;
    };

    // Shows the record read for number (nothing blanks the panel) as the person personId.
    void showPerson(std::optional<QVariantMap> record, const QString &number, qint64 personId);
    void buildToolBar();
    void buildPages();
    void buildShortcuts();
    // Shows page index and puts the keyboard on its first box.
    void focusPage(int index);
    // At save: a birth date that differs from the one the number carries is kept only when the
    // clerk confirms it.
    bool birthDateAccepted();
    QToolButton *makeButton(const QString &name, const QString &caption, const QString &shortcutHint);
    SubRecordModel *makeModel(const PageDef &page);
    // ADOQuery<letter>NewRecord: the keys of a new row, or nothing before the first save.
    std::optional<SubRecordKeys> newRecordKeys();
    void focusIdCard(bool selectText);
    // false when a grid refused the text of its open cell editor.
    bool commitOpenEditors();
    // BtnNew and BtnSel with a save question that can stop them: false when the save failed.
    bool saveClicked();
    // The write-list columns that have a control on page A, with their values.
    QVariantMap basicValues() const;

    AppContext &m_ctx;
    const CategoryDef &m_def;
    const CategoryLayout &m_layout;
    PersonRecords m_records;
    Mode m_editMode = Mode::None;
    QString m_loadedIdCard;
    qint64 m_personId = 0;
    bool m_dateTyped = false;
    std::optional<QVariantMap> m_currentRecord;
    bool m_blankOnShow = true;
    bool m_inIdCardExit = false;

    QLabel *m_title = nullptr;
    QTabWidget *m_pages = nullptr;
    BasicPanel *m_basic = nullptr;
    QList<Page> m_subPages;
};

/*
 * Declares MainWindowContext, the BrowserContext handed to the areas for the catalogue browser
 * window. Its only state is the window pointer, and it passes every call on to that window.
 */
#pragma once
// The main window as the areas see it.

#include "forms/browser_context.h"

class Tfrm_V_A_main;

class MainWindowContext : public BrowserContext
{
    Q_OBJECT

public:
    explicit MainWindowContext(Tfrm_V_A_main *window);

    QWidget *window() override;
    QAction *action(const QString &objectName) override;
    QMenu *menu(const QString &objectName) override;
    void setActionAvailable(QAction *action, bool available) override;
    QStatusBar *statusBar() override;
    QColor windowColour() const override;
    QColor controlColour() const override;

    const Category &currentCategory() const override;
    Query *records() override;
    DbGrid *recordGrid(const Category &category) override;
    bool recordListOnScreen() const override;
    QString currentConditions() const override;
    bool treeNodeChosen() const override;
    QListWidget *attachmentList(const Category &category) override;
    bool attachmentListsShown() const override;
    QMap<QString, QStringList> codePickLists(const Category &category) const override;
    QString readLastKey() override;

    void runRecordQuery() override;
    void showAddedRecords(const QString &lastKey) override;
    void refresh() override;
    void reloadCodeLists() override;
    void reloadFieldCaptions() override;
    void reloadTreeLevels() override;
    void reloadQueryPanel() override;
    void reloadSortOrder() override;
    void reloadTitle() override;
    void reloadColours() override;

private:
    // Set once by the constructor; this class never deletes it.
    Tfrm_V_A_main *m_w;
};

// The database work of the yearly project list, without a window: the
// projects a listing condition selects (one fiscal year, or every year by a
// part of the short name), the check of the rows before a save, and the
// save that replaces exactly the listed projects with the rows.
#pragma once

#include "masters/gridmaster/gridmaster.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace projects {

// The grid's columns.
namespace YearCol {
enum : int {
    Code,
    ShortName,
    GroupCode,
    WorkType,
    WorkTypeName,
    Contract,
    ContractName,
    Amount,
    Budget,
    Customer,
    CustomerName,
    Manager,
    ManagerName,
    Year,
    Completion,
    FullName,
    Site,
    SiteName,
    Subcontract,
    SubcontractName,
    Tax,
    PC,
    Start,
    End,
    Sales,
    SalesName,
    Area,   // MENSEKI, carried from the load to the save
    Kouki,  // KOUKI, likewise
    Count
};
}

// Which projects a list holds: a year above 0 selects NENDO; year 0 every
// project, or those whose KOJINM contains the text, taken literally.
struct ProjectListing {
    int year = 0;
    QString nameText;
};

// One row's cells, YearCol::Count of them.
using YearListRows = std::vector<QStringList>;

// How the save finds a project's stored rows: by its code, in every year.
masters::CodeTable ProjectCodes();

// The listed projects in code order, as the grid shows them (names looked
// up); with `stored`, the names as the file holds them (masters::KeptCells);
// with `codes`, what the save compares against (each listed code's cells
// and the fingerprint of its stored rows), read in the same snapshot.
YearListRows LoadYearList(const ProjectListing& listing, masters::KeptCells* stored = nullptr,
                          masters::LoadedCodes* codes = nullptr);

// The columns whose stored text a save writes back as it was while the user
// leaves it as loaded: the names and the period.
inline constexpr int kKeptNameCols[] = {YearCol::ShortName, YearCol::FullName, YearCol::Kouki};

// True when a project with the code exists that the listing does not
// select: a save would store that code twice.
bool CodeOutsideListing(const ProjectListing& listing, double code);

// The rows' check, from the top; rows whose code is empty or not above 0
// are not checked (and not saved).
std::optional<masters::CellFault> CheckYearList(const ProjectListing& listing, const YearListRows& rows);

// In one transaction, code by code (masters::SaveChangedCodes): the codes
// whose rows changed since the load (`loaded`) are written, every stored
// row of each replaced by its row with a code above 0; a code another
// computer changed meanwhile raises shell::ChangedElsewhere and nothing is
// written; every other project stays as it is stored. A name with a kept
// value goes back as it was stored; a typed one is fitted to its bytes. A
// failure (db::Error) leaves the table as it was. Runs inside the
// caller's transaction of its check where there is one.
void SaveYearList(const ProjectListing& listing, const YearListRows& rows, const masters::KeptCells& kept = {},
                  const masters::LoadedCodes& loaded = {});

// Whether a row is saved: its code text is not empty and reads above 0.
bool RowHasCode(const QStringList& row);

}  // namespace projects

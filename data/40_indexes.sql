-- Indexes. Unique ones stand on the codes that every writer already keeps
-- single (delete, then append once), so a save that would repeat a code fails
-- inside its transaction and rolls back instead of leaving two masters under
-- one code. The rest are for speed only: no query needs them to be correct.
-- Month filters are ranges on YMD from the month's first day to its bound,
-- the first day of the next month as text (YMD >= ? AND YMD < ?, the bound of
-- shell::MonthBound), so YMD leads or follows the equality columns of the
-- heavy queries.

-- Masters keyed by code
CREATE UNIQUE INDEX GYOS_MST_GYOSCD   ON GYOS_MST (GYOSCD);
CREATE UNIQUE INDEX SYAI_MST_SYAICD   ON SYAI_MST (SYAICD);
CREATE UNIQUE INDEX KKYA_MST_KKYACD   ON KKYA_MST (KKYACD);
CREATE UNIQUE INDEX KOJI_MST_KOJICD   ON KOJI_MST (KOJICD);
CREATE UNIQUE INDEX BUME_MST_BUCD     ON BUME_MST (BUCD);
CREATE UNIQUE INDEX ZAIM_MST_ZAIMCD   ON ZAIM_MST (ZAIMCD);
CREATE UNIQUE INDEX MITU_MST_MITUCD   ON MITU_MST (MITUCD);
CREATE UNIQUE INDEX SKUB_MST_SITAKB   ON SKUB_MST (SITAKB);
CREATE UNIQUE INDEX KBUN_MST_BUNCD    ON KBUN_MST (BUNCD);
CREATE UNIQUE INDEX BASY_MST_BASYOCD  ON BASY_MST (BASYOCD);
CREATE UNIQUE INDEX SIKA_MST_SIKAKUCD ON SIKA_MST (SIKAKUCD);
CREATE UNIQUE INDEX UKKB_MST_UKEKB    ON UKKB_MST (UKEKB);
CREATE UNIQUE INDEX KKUB_MST_KEIKB    ON KKUB_MST (KEIKB);
CREATE UNIQUE INDEX KAZE_MST_KAZEICD  ON KAZE_MST (KAZEICD);
-- The major-account screen stores every named row, several of them as code 0.
CREATE INDEX ZDAI_MST_DAICD ON ZDAI_MST (DAICD);
-- One postal code may cover several districts.
CREATE INDEX ZIP_MST_ZIPCODE ON ZIP_MST (ZIPCODE);

-- Searches, list orders and report selections on the masters
CREATE INDEX GYOS_MST_GYOSKANA ON GYOS_MST (GYOSKANA);
CREATE INDEX SYAI_MST_SYAIKANA ON SYAI_MST (SYAIKANA);
CREATE INDEX KKYA_MST_KKYAKANA ON KKYA_MST (KKYAKANA);
CREATE INDEX KOJI_MST_NENDO    ON KOJI_MST (NENDO, KOJICD);
-- The year's projects in work-type order: the ledgers by work type.
CREATE INDEX KOJI_MST_NENDO_BUCD ON KOJI_MST (NENDO, BUCD, KOJICD);
CREATE INDEX KOJI_MST_KANKOJICD ON KOJI_MST (KANKOJICD);
CREATE INDEX KOJI_MST_KANSEIYM ON KOJI_MST (KANSEIYM);
CREATE INDEX KOJI_MST_KKYACD   ON KOJI_MST (KKYACD);
CREATE INDEX KOJI_MST_BUCD     ON KOJI_MST (BUCD);
CREATE INDEX ZAIM_MST_DAICD    ON ZAIM_MST (DAICD);

-- Invoice lines, the largest table: kept to three indexes so that slip saves
-- and the table restore stay quick. Month first serves the slips by vendor
-- (month, vendor, pay day), the lines found by month, vendor and line number,
-- and every report of one month; vendor first the vendor ledgers over months;
-- project first the slips by project and every per-project sum. A project's
-- lines lie months apart in the table, so the per-project sums of a year
-- (the construction ledgers, the cost summaries by vendor and account, the
-- summary journal) read their amounts from the index alone, in its order.
CREATE INDEX SEIK_HYO_YMD_GYOSCD ON SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO);
CREATE INDEX SEIK_HYO_GYOSCD_YMD ON SEIK_HYO (GYOSCD, YMD);
CREATE INDEX SEIK_HYO_KOJICD_AMOUNTS ON SEIK_HYO (KOJICD, YMD, GYOSCD, ZAIMCD, KINGAKU, Tax);

-- One payment header per month, vendor and pay day: the slips by vendor and
-- the payment breakdown find a header by these three, so a second one would
-- be counted twice by the monthly reports. Writers store the month end as 99
-- (shell::codes::PayDayKey), never 0.
CREATE UNIQUE INDEX SIHA_HYO_YMD_GYOSCD ON SIHA_HYO (YMD, GYOSCD, HARAIBI);
CREATE INDEX SIHA_HYO_GYOSCD_YMD ON SIHA_HYO (GYOSCD, YMD);

CREATE INDEX MITU_HYO_KOJICD_MITUCD ON MITU_HYO (KOJICD, MITUCD);

CREATE INDEX CYUM_HYO_KOJICD_GYONO ON CYUM_HYO (KOJICD, GYONO);
CREATE INDEX CYUM_HYO_GYOSCD_YMD ON CYUM_HYO (GYOSCD, YMD);
CREATE INDEX CYUM_HYO_YMD ON CYUM_HYO (YMD);

CREATE INDEX NYUK_HYO_YMD_GYONO  ON NYUK_HYO (YMD, GYONO);
-- The deposits per project, as the invoice lines' amounts above.
CREATE INDEX NYUK_HYO_KOJICD_AMOUNTS ON NYUK_HYO (KOJICD, YMD, KINGAKU, Tax);

CREATE INDEX TANT_HYO_KOJICD ON TANT_HYO (KOJICD, TANTOCD);
CREATE INDEX EIGY_HYO_KOJICD ON EIGY_HYO (KOJICD, EIGYOCD);

-- Work tables: every fill looks its work row up by these columns.
CREATE INDEX KEIS_HYO_KKYACD ON KEIS_HYO (KKYACD, KOJICD);
CREATE INDEX KEIS_HYO_BUCD   ON KEIS_HYO (BUCD, KKYACD);
CREATE INDEX KEIS_HYO_KNO    ON KEIS_HYO (KNO);
CREATE INDEX W_KJP0080_KOJICD   ON W_KJP0080 (KOJICD, MITUCD);
CREATE INDEX W_KJP0082_KOJICD   ON W_KJP0082 (KOJICD, MITUCD, GYOSCD);
CREATE INDEX W_KJP0210_A_KOJICD ON W_KJP0210_A (KOJICD, KOJINO, MITUCD);

-- The bills payable select payment headers by settlement date.
CREATE INDEX SIHA_HYO_KESSAIBI ON SIHA_HYO (KESSAIBI);

-- Indexes of earlier versions that one above has taken the place of: an
-- office's database drops them when it is brought up to this file.
DROP INDEX IF EXISTS SEIK_HYO_KOJICD_YMD;
DROP INDEX IF EXISTS NYUK_HYO_KOJICD_YMD;

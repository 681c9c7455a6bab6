-- Vouchers: invoice lines and payment headers, estimates, purchase orders,
-- deposits and the per-project ratio tables. Types as in 10_masters.sql.
-- Rows are kept single by their writers (delete the set, append it again);
-- nothing here is unique, and every column accepts NULL.

-- 請求伝票: invoice-slip lines. A slip is a view: month + vendor + pay day,
-- or month + project. HARAIBI 99 is the month end; a 0 (a vendor without a
-- pay day, or an older row) is the same key and is written back as 99.
CREATE TABLE SEIK_HYO (
  YMD     DATE,
  GYOSCD  INTEGER,
  HARAIBI INTEGER,
  GYONO   INTEGER,
  KOJICD  REAL,
  NAIYO   TEXT(30),
  ZAIMCD  INTEGER,
  Suryo   REAL,
  TANI    TEXT(255),
  TANKA   REAL,
  KINGAKU REAL,
  Tax     REAL,
  MITUCD  INTEGER,
  TATEKAE REAL,
  YOSANCD INTEGER,
  KAZEI   INTEGER
);

-- 支払内訳伝票: payment headers, one per vendor, month and pay day
-- (a unique index in 40_indexes.sql).
-- HOUHOU 9999 marks a header about to be deleted within one save.
CREATE TABLE SIHA_HYO (
  YMD      DATE,
  GYOSCD   INTEGER,
  HARAIBI  INTEGER,
  TEGATA   REAL,
  ANZEN    REAL,
  TATEKAE  REAL,
  KAIHI2   REAL,
  KESSAIBI DATE,
  HOUHOU   INTEGER
);

-- 支払内訳ワーク: headers still missing after a by-project save. Same columns,
-- names and order as SIHA_HYO: it is copied over with SELECT *.
CREATE TABLE WSIHA_HYO (
  YMD      DATE,
  GYOSCD   INTEGER,
  HARAIBI  INTEGER,
  TEGATA   REAL,
  ANZEN    REAL,
  TATEKAE  REAL,
  KAIHI2   REAL,
  KESSAIBI DATE,
  HOUHOU   INTEGER
);

-- 見積書: estimate and execution budget per project and cost item
CREATE TABLE MITU_HYO (
  KOJICD   REAL,
  MITUCD   INTEGER,
  KINGAKU  REAL,
  ZIKKOKIN REAL,
  SYUUSEI  REAL
);

-- 注文伝票: purchase-order lines of a project
CREATE TABLE CYUM_HYO (
  KOJICD   REAL,
  GYONO    INTEGER,
  CYUMNO   TEXT(6),
  YMD      DATE,
  GYOSCD   INTEGER,
  MITUCD   INTEGER,
  NAIYO    TEXT(40),
  KINGAKU  REAL,
  Tax      REAL,
  TEGAWARI INTEGER
);

-- 入金伝票: deposits received from customers
CREATE TABLE NYUK_HYO (
  YMD     DATE,
  GYONO   INTEGER,
  KOJICD  REAL,
  NYUKB   INTEGER,
  KINGAKU REAL,
  Tax     REAL,
  NYUYMD  DATE
);

-- 工事担当比率表: share of a project per person in charge (RITU in percent)
CREATE TABLE TANT_HYO (
  KOJICD  REAL,
  TANTOCD TEXT(4) COLLATE NOCASE,
  RITU    REAL
);

-- 工事営業比率表: share of a project per sales person (RITU in percent)
CREATE TABLE EIGY_HYO (
  KOJICD  REAL,
  EIGYOCD TEXT(4) COLLATE NOCASE,
  RITU    REAL
);

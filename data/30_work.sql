-- Work tables: the evaluation data and the report work tables, emptied and
-- refilled by the run that uses them. Types as in 10_masters.sql.

-- 経審データ: one row per project of the evaluation year below work type 90,
-- with copies of its master names. KNO stays NULL outside class 2.
CREATE TABLE KEIS_HYO (
  KNO      INTEGER,
  NENDO    INTEGER,
  KKYACD   TEXT(7) COLLATE NOCASE,
  BUCD     INTEGER,
  KOJI     REAL,
  KOJICD   REAL,
  KOJINAME TEXT(40),
  KOJINM   TEXT(20),
  BUNM     TEXT(30),
  RYAKU    TEXT(2),
  SYUCD    INTEGER,
  KINGAKU  REAL,
  TAX      REAL,
  STARTYM  DATE,
  ENDYM    DATE,
  KKYANM   TEXT(20),
  KKYANM2  TEXT(20),
  POST     TEXT(8),
  ADDR1    TEXT(36),
  ADDR2    TEXT(20),
  TEL      TEXT(12),
  KEISKB   INTEGER,
  TANTOCD  TEXT(4) COLLATE NOCASE,
  SYAINM   TEXT(16),
  PC       REAL,
  UKEKB    INTEGER,
  UKENM    TEXT(255),
  BASYOCD  INTEGER,
  BASYONM  TEXT(20)
);

-- 支払実績算定ワーク: payment performance per project and cost item. The
-- report creates it when a database lacks it; columns a pass does not write
-- stay NULL, so there are no defaults.
CREATE TABLE W_KJP0080 (
  KOJICD   REAL,
  MITUCD   INTEGER,
  MITUKIN  REAL,
  TAIOU    REAL,
  ZIKKOKIN REAL,
  SHIHARAI REAL,
  CYUMON   REAL,
  YOSANGAI REAL,
  CYUMKIN  REAL,
  SAGAKU   REAL,
  DEKIDAKA REAL,
  KONKAI   REAL
);

-- 業者別支払実績算定ワーク: the same per vendor; GYOSCD 0 is the cost item's
-- total row.
CREATE TABLE W_KJP0082 (
  KOJICD   REAL,
  MITUCD   INTEGER,
  GYOSCD   INTEGER,
  MITUKIN  REAL,
  TAIOU    REAL,
  ZIKKOKIN REAL,
  SHIHARAI REAL,
  CYUMON   REAL,
  YOSANGAI REAL,
  CYUMKIN  REAL,
  SAGAKU   REAL,
  DEKIDAKA REAL,
  KONKAI   REAL
);

-- 完成工事実績算定ワーク: completed-works performance per pick, completion
-- group and cost item. A new row starts at 0 in every figure.
CREATE TABLE W_KJP0210_A (
  KOJICD      REAL    DEFAULT 0,
  KOJINO      REAL    DEFAULT 0,
  MITUCD      INTEGER DEFAULT 0,
  DAICD       INTEGER DEFAULT 0,
  MITUKIN     REAL    DEFAULT 0,
  YOSANKIN    REAL    DEFAULT 0,
  SHIHARAI    REAL    DEFAULT 0,
  YOSANGAI    REAL    DEFAULT 0,
  CYUMKIN     REAL    DEFAULT 0,
  YJISSEKI    REAL    DEFAULT 0,
  ZIKKOSAGAKU REAL    DEFAULT 0,
  CYUMRITU    REAL    DEFAULT 0,
  MENTAN_M2   REAL    DEFAULT 0,
  MENTAN_Tb   REAL    DEFAULT 0
);

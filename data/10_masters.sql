-- Masters, code tables and the one-row constants of the business database.
--
-- Declared types carry meaning for the access layer:
--   TEXT(n)  text of at most n code-page-932 bytes (the layer refuses longer);
--   TEXT     long text without a limit (memo);
--   INTEGER  whole numbers and codes;  REAL  amounts (whole yen), quantities,
--            project codes with two decimals;
--   DATE     ISO "YYYY-MM-DD" text or NULL, a month as its first day.
-- DATE gets NUMERIC affinity, which keeps "2024-05-01" as the text it is
-- (only well-formed numbers are converted), so dates read back unchanged.
--
-- Every column accepts NULL and the empty string: record screens write what
-- the boxes hold. Employee, customer and postal codes compare without case,
-- as the old database engine did, so "a001" finds "A001".

-- 業者マスター: vendors and subcontractors
CREATE TABLE GYOS_MST (
  GYOSCD   INTEGER,
  GYOSKANA TEXT(10),
  GYOSNM   TEXT(16),
  GYOSNAME TEXT(40),
  POST     TEXT(8),
  ADDRESS  TEXT(36),
  ADDR2    TEXT(20),
  TEL      TEXT(12),
  FAX      TEXT(12),
  MITUCD   INTEGER,
  ZAIMCD   INTEGER,
  HOUHOU   INTEGER,
  SIHAKB   INTEGER,
  BANKNM   TEXT(20),
  SITENNM  TEXT(20),
  KAMOKU   INTEGER,
  KOUZANO  TEXT(10),
  KOUZANM  TEXT(20),
  UKENO    INTEGER,
  HARAIBI  INTEGER
);

-- 社員マスター: employees (machines too, with purchase date and price)
CREATE TABLE SYAI_MST (
  SYAICD   TEXT(4) COLLATE NOCASE,
  SYAIKANA TEXT(10),
  SYAINM   TEXT(16),
  POST     TEXT(8),
  ADDRESS  TEXT(36),
  TEL      TEXT(12),
  BIRTHDAY DATE,
  KKIN     REAL,
  SIKAKUCD INTEGER
);

-- 顧客マスター: customers
CREATE TABLE KKYA_MST (
  KKYACD   TEXT(7) COLLATE NOCASE,
  KKYAKANA TEXT(10),
  KKYANM   TEXT(20),
  KKYANM2  TEXT(20),
  SIMEBI   INTEGER,
  TANTOCD  TEXT(4) COLLATE NOCASE,
  POST     TEXT(8),
  ADDR1    TEXT(36),
  ADDR2    TEXT(20),
  TEL      TEXT(12),
  FAX      TEXT(12),
  EMAIL    TEXT(30),
  BUNCD    INTEGER,
  BIKOU    TEXT(12)
);

-- 工事マスター: construction projects; KANSEIYM NULL = not completed
CREATE TABLE KOJI_MST (
  KOJICD    REAL,
  NENDO     INTEGER,
  KANSEIYM  DATE,
  KOJINM    TEXT(20),
  KOJINAME  TEXT(40),
  KANKOJICD REAL,
  BUCD      INTEGER,
  BASYOCD   INTEGER,
  MENSEKI   REAL,
  KEISKB    INTEGER,
  UKEKB     INTEGER,
  KINGAKU   REAL,
  Tax       REAL,
  ZIKKOKIN  REAL,
  PC        REAL,
  KKYACD    TEXT(7) COLLATE NOCASE,
  Startym   DATE,
  Endym     DATE,
  TANTOCD   TEXT(4) COLLATE NOCASE,
  EIGYOCD   TEXT(4) COLLATE NOCASE,
  KOUKI     TEXT(12)
);

-- 建築工種マスター: work types (90 = general administration)
CREATE TABLE BUME_MST (
  BUCD  INTEGER,
  BUNM  TEXT(30),
  Ryaku TEXT(2),
  SYUCD INTEGER
);

-- 財務科目マスター: financial accounts
CREATE TABLE ZAIM_MST (
  ZAIMCD INTEGER,
  ZAIMNM TEXT(10),
  DAICD  INTEGER,
  DAINM  TEXT(10),
  GCODE  INTEGER,
  KCode  INTEGER,
  HCode  INTEGER
);

-- 財務大科目マスター: major financial accounts
CREATE TABLE ZDAI_MST (
  DAICD INTEGER,
  DAINM TEXT(10)
);

-- 見積科目マスター: estimate cost items
CREATE TABLE MITU_MST (
  MITUCD INTEGER,
  MITUNM TEXT(16),
  DAICD  INTEGER,
  DAINM  TEXT(18)
);

-- 支払区分マスター: payment methods
CREATE TABLE SKUB_MST (
  SITAKB INTEGER,
  SITANM TEXT(18)
);

-- 顧客分類マスター: customer classes
CREATE TABLE KBUN_MST (
  BUNCD INTEGER,
  BUNNM TEXT(20)
);

-- 工事場所マスター: construction sites
CREATE TABLE BASY_MST (
  BASYOCD INTEGER,
  BASYONM TEXT(20)
);

-- 技術資格マスター: technical qualifications
CREATE TABLE SIKA_MST (
  SIKAKUCD INTEGER,
  SIKAKUNM TEXT(80),
  HOUKB    INTEGER
);

-- 請区分マスター: contract types (prime contract or subcontract)
CREATE TABLE UKKB_MST (
  UKEKB INTEGER,
  UKENM TEXT(255)
);

-- 経審区分マスター: contract and evaluation classes (2 = gets a certificate)
CREATE TABLE KKUB_MST (
  KEIKB INTEGER,
  KEINM TEXT(255)
);

-- 課税区分: tax classes of invoice lines
CREATE TABLE KAZE_MST (
  KAZEICD INTEGER,
  KAZEINM TEXT(255)
);

-- 郵便番号マスター: postal codes, loaded at set-up. One code may stand for
-- several districts; district names of merged postal lines run past 255 bytes.
CREATE TABLE ZIP_MST (
  ZIPCODE TEXT(7) COLLATE NOCASE,
  KEN     TEXT(255),
  SICYOU  TEXT(255),
  BANTI   TEXT(510)
);

-- コンスタントマスター: company constants, exactly one row
CREATE TABLE CONS_MST (
  ADDRESS  TEXT(30),
  KAISYANM TEXT(30),
  KAINM    TEXT(30),
  DAIHYO   TEXT(30),
  OLDTAX   INTEGER,
  NEWTAX   REAL,
  KAISEIBI DATE,
  DENPYO   INTEGER,
  STAMP1   TEXT(8),
  STAMP2   TEXT(8),
  STAMP3   TEXT(8),
  STAMP4   TEXT(8),
  STAMP5   TEXT(8),
  STAMP6   TEXT(8),
  STAMP7   TEXT(8),
  STAMP8   TEXT(8),
  RITU     REAL,
  SORT1    TEXT(7),
  SORT5    TEXT(14),
  KCODE1   INTEGER,
  KCODE2   INTEGER,
  KCODE3   INTEGER,
  KAIKEIO  INTEGER
);

-- 証明願い文面: body of the certificate request letter, exactly one row
CREATE TABLE MEMO_MST (
  MEMO TEXT
);

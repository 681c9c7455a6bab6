-- Rows every new database ships with: the code tables no screen maintains,
-- and the single rows of the constants and of the letter text, which the
-- program edits in place but never adds.

INSERT INTO KAZE_MST (KAZEICD, KAZEINM) VALUES
  (0, '課税'),
  (1, '非課税');

INSERT INTO SKUB_MST (SITAKB, SITANM) VALUES
  (1, '集金'),
  (2, '振込');

-- Shown for KOJI_MST.UKEKB and printed as 元請又は下請の区別 in the
-- construction history.
INSERT INTO UKKB_MST (UKEKB, UKENM) VALUES
  (1, '元請'),
  (2, '下請');

-- Shown for KOJI_MST.KEISKB. Class 2, the default of a new project, marks the
-- private works whose customers are asked for a contract certificate.
INSERT INTO KKUB_MST (KEIKB, KEINM) VALUES
  (1, '公共工事'),
  (2, '民間工事');

-- Tax 8 % before the revision of 2019-10-01, 10 % from then on. SORT5 holds
-- the year this database was made and no month, so year boxes open on that
-- year and month boxes on the current month. SORT1 holds the default ranks of
-- the construction history sort (work type, contract type, site, amount).
INSERT INTO CONS_MST (
  ADDRESS, KAISYANM, KAINM, DAIHYO,
  OLDTAX, NEWTAX, KAISEIBI, DENPYO,
  STAMP1, STAMP2, STAMP3, STAMP4, STAMP5, STAMP6, STAMP7, STAMP8,
  RITU, SORT1, SORT5, KCODE1, KCODE2, KCODE3, KAIKEIO)
VALUES (
  '', '', '', '',
  8, 10, '2019-10-01', 1,
  '', '', '', '', '', '', '', '',
  0, '0102300', strftime('%Y', 'now', 'localtime'), 0, 0, 0, 1);

INSERT INTO MEMO_MST (MEMO) VALUES (
  '拝啓　時下ますますご清栄のこととお慶び申し上げます。' || char(10) ||
  '平素は格別のお引き立てを賜り、厚く御礼申し上げます。' || char(10) ||
  'さて、このたび弊社では建設業法に基づく経営事項審査を受審いたします。' || char(10) ||
  'つきましては、お手数ではございますが、同封の工事請負契約内容証明書の' || char(10) ||
  '内容をご確認のうえ、ご署名ご捺印を賜り、ご返送くださいますよう' || char(10) ||
  'お願い申し上げます。' || char(10) ||
  '敬具');

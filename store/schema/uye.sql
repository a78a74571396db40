-- Schema uye: membership records; here the authorised persons (uye.db).
CREATE TABLE yetkili (
  KURUMNO              NUMBER(9) NOT NULL,
  KISINO               NUMBER(9) NOT NULL,
  YETKIGOREVKODU       NUMBER(4),
  BASLANGICTARIHI      DATE,
  BITISTARIHI          DATE,
  ILGILILMUNFERIAYRACI VARCHAR2(1),
  TEMSILVEILZAMYETKISI VARCHAR2(100),
  ACIKLAMA             VARCHAR2(200)
);
